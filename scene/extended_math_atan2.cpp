// Correctly rounded two-argument arc tangent: the conventions for zeros and
// infinities, the quotient itself for the tiniest ratios (rounded once, also
// below the format's normal range), and the arc tangent of the smaller
// magnitude over the larger for the rest.
#include <algorithm>
#include <cstdint>

#include "scene/extended_math.h"
#include "scene/extended_math_atan.h"
#include "scene/extended_math_kernel.h"
#include "scene/extended_math_levels.h"
#include "scene/extended_parts.h"

namespace selvane {

namespace extended_math {

namespace {

// atan(y/x) for 0 < y/x < 2^-97 and x > 0: y/x - (y/x)^3/3 + ..., which
// lies below the quotient by less than a unit in its 129th bit. It rounds
// as the quotient does when the quotient is not exact, and as a value just
// below it when it is; 192 bits of the quotient and whether any remainder is
// left decide either. The rounding is one step, to nearest, ties to even:
// to 64 bits, or below the format's normal range to the fewer places the
// format has there, so that turning the parts into a Real rounds nothing
// more. What lies below half the smallest of those places is a zero.
TExtendedParts TinyQuotient(const TExtendedParts& y, const TExtendedParts& x) {
  u64 q[3], r;
  const u64 d = x.Significand;
  q[0] = y.Significand >= d ? 1 : 0;
  r = y.Significand - q[0] * d;
  q[1] = Div128(r, 0, d, r);
  q[2] = Div128(r, 0, d, r);
  bool sticky = r != 0;
  if (!sticky) {  // exact: the value lies just below
    const u64 before = q[2]--;
    if (before == 0 && q[1]-- == 0) --q[0];
    sticky = true;
  }
  // q / 2^128 * 2^(ey - ex): its leading bit at 2^128 or 2^127.
  const int lz = LeadingZeros<3>(q);
  ShiftLeft<3>(q, lz);
  TExtendedParts out;  // a zero of y's sign until it is more
  out.Negative = y.Negative;
  std::int32_t exponent = y.Exponent - x.Exponent + 63 - lz;
  // The bits of the significand the format keeps at this exponent, -1 for
  // a value below half the smallest it has.
  const int kept = exponent >= ExtendedMinExponent ? 64 : std::max(-1, 64 - (ExtendedMinExponent - exponent));
  if (kept < 0) return out;
  const int drop = 64 - kept;  // the bits of q[0] below the kept ones
  u64 significand = drop == 64 ? 0 : q[0] >> drop;
  const bool half = (drop == 0 ? q[1] >> 63 : (q[0] >> (drop - 1)) & 1) != 0;
  const bool below = (drop == 0 ? q[1] << 1 : (q[0] & ((u64{1} << (drop - 1)) - 1)) | q[1]) != 0 || q[2] != 0 || sticky;
  bool carry = false;  // rounded up to the next power of two
  if (half && (below || (significand & 1))) {
    ++significand;
    carry = drop == 0 ? significand == 0 : (significand >> kept) != 0;
  }
  if (carry) {
    significand = u64{1} << 63;
    ++exponent;
  } else if (significand == 0) {
    return out;
  } else {
    significand <<= drop;
  }
  out.Kind = TKind::Finite;
  out.Exponent = exponent;
  out.Significand = significand;
  return out;
}

template <int N>
bool Atan2At(const TExtendedParts& y, const TExtendedParts& x, TExtendedParts& out) {
  const TFloat<N> ay = FromParts<N>(y), ax = FromParts<N>(x);
  const bool swapped = CompareMagnitude(ay, ax) > 0;
  if (!swapped && !x.Negative && std::int64_t{x.Exponent} - y.Exponent >= 98) {
    out = TinyQuotient(y, x);
    return true;
  }
  const TAtan<N> t = swapped ? AtanRatio(ay, ax, 0) : AtanRatio(ax, ay, 0);
  return RoundAngle(t, swapped, x.Negative, y.Negative, out);
}

TMathLevel Atan2Of(Real yValue, Real xValue, int level) {
  const TExtendedParts y = PartsOf(yValue), x = PartsOf(xValue);
  if (y.Kind == TKind::NaN || x.Kind == TKind::NaN) return {NaN(), true};
  const bool yNeg = y.Negative;
  if (y.Kind == TKind::Zero) {
    if (x.Negative) return {RealFromParts(PiMultiple(4, yNeg)), true};
    return {yValue, true};
  }
  if (y.Kind == TKind::Infinite) {
    if (x.Kind == TKind::Infinite) return {RealFromParts(PiMultiple(x.Negative ? 3 : 1, yNeg)), true};
    return {RealFromParts(PiMultiple(2, yNeg)), true};
  }
  if (x.Kind == TKind::Zero) return {RealFromParts(PiMultiple(2, yNeg)), true};
  if (x.Kind == TKind::Infinite) {
    if (x.Negative) return {RealFromParts(PiMultiple(4, yNeg)), true};
    TExtendedParts zero;
    zero.Negative = yNeg;
    return {RealFromParts(zero), true};
  }
  return Evaluate(level, [&]<int N>(TExtendedParts& out) { return Atan2At<N>(y, x, out); });
}

}  // namespace

}  // namespace extended_math

Real Atan2(Real y, Real x) { return extended_math::Atan2Of(y, x, -1).Value; }
TMathLevel Atan2AtLevel(Real y, Real x, int level) { return extended_math::Atan2Of(y, x, level); }

}  // namespace selvane
