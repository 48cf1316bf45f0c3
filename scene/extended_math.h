// Cosine, sine, two-argument arc tangent and arc cosine of the extended
// format, correctly rounded, and so the same bits on every machine whatever
// carries Real. The work is done in integer arithmetic on the parts of the
// arguments: a quick evaluation to about 128 bits whose error bound nearly
// always decides the rounding, and wider ones (192, 256, 512, 1024 bits) for
// the rare arguments it leaves open.
//
// Correctly rounded means: the exact value of the function at the exact
// argument, rounded once to the nearest value of the format, ties to even,
// whatever rounding the processor is set to. A result in the normal range is
// rounded to the 64-bit significand. One below it (only atan2 gives one,
// for |y/x| below about 2^-16382) is rounded in that same single step to
// the fewer places the format has there, and to a zero of y's sign below
// half the smallest of them. The exact results (cos 0, sin 0, acos 1, atan2
// of a zero y with x > 0) are given exactly; pi and its fractions, below, as
// their roundings. A NaN result is a quiet NaN.
//
// The rounding is decided once some precision's error bound leaves no doubt;
// one that even the widest leaves open is given as that precision's own
// rounding and counted (ExtendedMathUndecidedCount). No argument is known
// that does this.
#pragma once

#include <cstdint>

#include "scene/exact.h"

namespace selvane {

// cos x and sin x, correctly rounded for every finite x (cos +-0 = 1,
// sin +-0 = +-0, and for |x| < 2^-32, subnormal x included, cos x rounds to
// 1 and sin x to x). NaN for infinities and NaN.
Real Cos(Real x);
Real Sin(Real x);
// The angle of the point (x, y), y first, in [-pi, pi], correctly rounded
// for all finite x and y not both zero, the sign of y giving the sign of
// the result. The usual conventions for signed zeros and infinities:
// Atan2(+-0, +0) = +-0, Atan2(+-0, -0) = +-pi, Atan2(+-0, x < 0) = +-pi,
// Atan2(+-0, x > 0) = +-0, Atan2(+-inf, +inf) = +-pi/4, Atan2(+-inf, -inf) =
// +-3pi/4, Atan2(+-inf, finite x) = +-pi/2, Atan2(y != 0, +-0) = +-pi/2,
// Atan2(finite y, +inf) = +-0, Atan2(finite y, -inf) = +-pi, with pi and its
// fractions rounded to nearest. NaN if either is NaN.
Real Atan2(Real y, Real x);
// acos x in [0, pi], correctly rounded for x in [-1, 1] (acos 1 = +0,
// acos -1 = pi rounded, acos +-0 = pi/2 rounded). NaN outside [-1, 1], for
// infinities and for NaN.
Real Acos(Real x);

// How many roundings, since the program started, even the widest precision
// left undecided; a result so given may be one unit off. The tests assert
// that it stays zero over all the arguments they try.
std::uint64_t ExtendedMathUndecidedCount();

// One working precision on its own, for the tests of each level: the value
// it rounds to, and whether its error bound decides that rounding. Level 0
// is the quick one; the functions above try the levels in turn.
inline constexpr int ExtendedMathLevelCount = 5;
struct TMathLevel {
  Real Value;
  bool Decided;
};
TMathLevel CosAtLevel(Real x, int level);
TMathLevel SinAtLevel(Real x, int level);
TMathLevel Atan2AtLevel(Real y, Real x, int level);
TMathLevel AcosAtLevel(Real x, int level);

}  // namespace selvane
