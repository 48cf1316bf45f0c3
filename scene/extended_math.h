// Cosine, sine, two-argument arc tangent and arc cosine of the extended
// format, each correctly rounded to the 64-bit significand (to nearest, ties
// to even) for every argument, and so the same bits on every machine
// whatever carries Real. The work is done in integer arithmetic on the parts
// of the arguments: a quick evaluation to about 128 bits whose error bound
// nearly always decides the rounding, and wider ones (192, 256, 512, 1024
// bits) for the rare arguments it leaves open.
#pragma once

#include "scene/exact.h"

namespace selvane {

// cos x and sin x for any finite x (NaN for infinities and NaN).
Real Cos(Real x);
Real Sin(Real x);
// The angle of the point (x, y), y first, in [-pi, pi], with the usual
// conventions for signed zeros and infinities: Atan2(+-0, +0) = +-0,
// Atan2(+-0, -0) = +-pi, Atan2(+-0, x < 0) = +-pi, Atan2(+-inf, +inf) =
// +-pi/4, Atan2(+-inf, -inf) = +-3pi/4, Atan2(y != 0, +-0) = +-pi/2.
Real Atan2(Real y, Real x);
// acos x in [0, pi] for x in [-1, 1]; NaN outside.
Real Acos(Real x);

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
