// Correctly rounded arc cosine: the angle of the point (x, sqrt(1 - x^2)),
// with the square root worked out to the precision the angle needs.
#include <cstdint>

#include "scene/extended_math.h"
#include "scene/extended_math_atan.h"
#include "scene/extended_math_kernel.h"
#include "scene/extended_math_levels.h"
#include "scene/extended_math_tables.h"

namespace selvane {

namespace extended_math {

namespace {

// sqrt d through 1/sqrt of its fraction: a seed to 2^-5.9 from a table,
// steps y + y(1 - v y^2)/2 in 64-bit integers to about 2^-58 (each step
// gives at most twice the square of the error before it, plus 2^-59 from
// cutting off), then in N words to 2^-(64N - 16). relErrBits: the bound in
// units.
template <int N>
TFloat<N> SquareRoot(const TFloat<N>& d, int& relErrBits) {
  TFloat<N> v = d;
  v.Exp = (d.Exp & 1) == 0 ? 0 : -1;  // v in [1/4, 1), d = v 4^k
  const int half = (d.Exp - v.Exp) / 2;
  const u64 vTop = v.Exp == 0 ? v.M.W[0] : v.M.W[0] >> 1;  // v * 2^64
  u64 y = tables::InverseSqrtSeeds[(vTop >> 58) - 16];    // y * 2^62
  for (int step = 0; step < 4; ++step) {
    const TWords yy = MulAdd(y, y, 0, 0);
    const u64 y2 = (yy.Hi << 1) | (yy.Lo >> 63);            // y^2 * 2^61
    const u64 vy2 = MulAdd(vTop, y2, 0, 0).Hi;              // v y^2 * 2^61
    const bool above = vy2 > (u64{1} << 61);
    const u64 e = above ? vy2 - (u64{1} << 61) : (u64{1} << 61) - vy2;
    const TWords ye = MulAdd(y, e, 0, 0);
    const u64 correction = (ye.Hi << 2) | (ye.Lo >> 62);    // y e / 2^62
    y = above ? y - correction : y + correction;
  }
  TFixed<N> ym = Zero<N>();
  ym.W[0] = y;
  TFloat<N> r = Normalized(ym, 2);
  int bits = 58;
  while (bits < 64 * N - 16) {
    bool below;
    const TFloat<N> e = FSub(One<N>(), FMul(v, FMul(r, r)), below);
    TFloat<N> step = FMul(r, e);
    --step.Exp;
    bool unused;
    r = below ? FSub(r, step, unused) : FAdd(r, step);
    bits = std::min(2 * bits - 2, 64 * N - 3);
  }
  TFloat<N> s = FMul(v, r);
  s.Exp += half;
  relErrBits = 64 * N - bits + 1;
  return s;
}

template <int N>
bool AcosAt(const TExtendedParts& x, TExtendedParts& out) {
  // 0 < |x| < 1. acos x is the angle of the point (x, sqrt(1 - x^2)).
  const TFloat<N> ax = FromParts<N>(x);
  TFloat<N> s;
  int sErrBits;
  const int shift = -(x.Exponent + 1);  // |x| as a fraction: the significand shifted right
  if (shift + 64 > 64 * (N + 2)) {
    s = One<N>();  // 1 - x^2 lies within 2^-(128N) of 1
    sErrBits = 1;
  } else {
    // 1 - |x| and (1 + |x|)/2 exactly in N + 2 words, then cut to N.
    u64 minus[N + 2] = {}, plus[N + 2] = {};
    minus[0] = x.Significand;
    ShiftRight<N + 2>(minus, shift);
    for (int k = 0; k < N + 2; ++k) plus[k] = minus[k];
    Negate<N + 2>(minus);
    ShiftRight<N + 2>(plus, 1);
    plus[0] |= u64{1} << 63;
    const int lz = LeadingZeros<N + 2>(minus);
    ShiftLeft<N + 2>(minus, lz);
    TFloat<N> oneMinus, onePlus;
    for (int k = 0; k < N; ++k) oneMinus.M.W[k] = minus[k], onePlus.M.W[k] = plus[k];
    oneMinus.Exp = -lz;
    onePlus.Exp = 1;
    int rootErrBits;
    s = SquareRoot(FMul(oneMinus, onePlus), rootErrBits);  // the product within 3 units
    sErrBits = rootErrBits + 1;
  }
  const bool swapped = CompareMagnitude(s, ax) > 0;
  const TAtan<N> t = swapped ? AtanRatio(s, ax, sErrBits) : AtanRatio(ax, s, sErrBits);
  return RoundAngle(t, swapped, x.Negative, false, out);
}

TMathLevel AcosOf(Real xValue, int level) {
  const TExtendedParts x = PartsOf(xValue);
  if (x.Kind == TKind::NaN || x.Kind == TKind::Infinite) return {NaN(), true};
  if (x.Kind == TKind::Zero) return {RealFromParts(PiMultiple(2, false)), true};
  if (x.Exponent >= 0) {  // |x| >= 1
    if (x.Exponent == 0 && x.Significand == u64{1} << 63)
      return {x.Negative ? RealFromParts(PiMultiple(4, false)) : Real(0), true};
    return {NaN(), true};
  }
  return Evaluate(level, [&]<int N>(TExtendedParts& out) { return AcosAt<N>(x, out); });
}

}  // namespace

}  // namespace extended_math

Real Acos(Real x) { return extended_math::AcosOf(x, -1).Value; }
TMathLevel AcosAtLevel(Real x, int level) { return extended_math::AcosOf(x, level); }

}  // namespace selvane
