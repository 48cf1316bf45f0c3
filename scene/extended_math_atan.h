// The arc tangent of a ratio of two magnitudes, and the angle of a point
// made from it: what atan2 and acos (the angle of (x, sqrt(1 - x^2))) share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "scene/extended_math_kernel.h"
#include "scene/extended_math_levels.h"
#include "scene/extended_math_tables.h"

namespace selvane::extended_math {

// atan u for |u| < 2^-6, as u (1 - w A(w)) with w = u^2: the terms fall by
// 2^-12 or more each, so every error stays within a few units of the result.
template <int N>
TFloat<N> AtanSeries(const TFloat<N>& u) {
  if (IsZero(u.M)) return u;
  const std::int64_t zBits = -2 * std::int64_t{u.Exp};
  const TFixed<N> w = Square(u);
  int terms = 1;
  while ((terms + 1) * zBits < SeriesBits<N>()) ++terms;
  if constexpr (N == tables::FastWords) terms = std::min(terms, tables::OddReciprocalCount);
  auto coefficient = [](int k) {  // 1/(2k+1)
    if constexpr (N == tables::FastWords) {
      return Load<N>(tables::OddReciprocals[k]);
    } else {
      TFixed<N> all;
      for (int i = 0; i < N; ++i) all.W[i] = ~u64{0};
      return DivSmall(all, static_cast<u64>(2 * k + 1));
    }
  };
  const TFixed<N> t = Mul(w, AlternatingSeries(w, terms, coefficient));
  TFixed<N> m = u.M;
  Sub(m, Mul(u.M, t));
  return Normalized(m, u.Exp);
}

// atan(b/a) for 0 < b <= a: a fixed-point value with an absolute error
// bound, or (for b/a < 1/128) a floating one with a relative bound.
template <int N>
struct TAtan {
  bool Floating;
  TFloat<N> Value;
  TFixed<N> Fixed;
  int ErrBits;
};

// 1/d to within 32 units relative, by Newton's steps y + y(1 - d y) from a
// 64-bit quotient: each step squares the relative error 1 - d y and adds
// under 4 units, so the bound after it is the larger of twice the square and
// 2^-(64N-5).
template <int N>
TFloat<N> Reciprocal(const TFloat<N>& d) {
  u64 remainder;
  // 2^127 / (top word of d): 1 - d y within 2^-62.
  const u64 q = Div128((u64{1} << 63) - 1, ~u64{0}, d.M.W[0], remainder);
  TFixed<N> m = Zero<N>();
  m.W[0] = q;
  TFloat<N> y = Normalized(m, 1 - d.Exp);
  for (int bits = 62; bits < 64 * N - 5; bits = std::min(2 * bits - 1, 64 * N - 5)) {
    bool below;
    const TFloat<N> e = FSub(One<N>(), FMul(d, y), below);
    const TFloat<N> step = FMul(y, e);
    bool unused;
    y = below ? FSub(y, step, unused) : FAdd(y, step);
  }
  return y;
}

// inputErrBits: a and b each lie within 2^inputErrBits units (relative) of
// the true values; 0 for exact inputs.
//
// With c = i/64 the nearest step to t = b/a, atan t = atan c + atan u where
// u = (64b - i a)/(64a + i b) and |u| < 2^-6. For exact inputs of 64 bits the
// numerator and denominator are exact; u then carries the reciprocal's 32
// units and two more, under a unit absolute since |u| < 2^-6; with the
// series, the conversion and the table's unit, under 8 units absolute.
// Inexact inputs add twice their error through the numerator (|64b - ia| is
// small, but its error is relative to 64b + ia <= 2 (64a + ib)). For t below
// 1/128, u = t carries the inputs' errors, the reciprocal's 32 units and a
// few more, relatively.
template <int N>
TAtan<N> AtanRatio(const TFloat<N>& a, const TFloat<N>& b, int inputErrBits) {
  TAtan<N> result{};
  const std::int64_t gap = std::int64_t{a.Exp} - b.Exp;
  int i = 0;
  if (gap < 8) {
    // floor(256 t) from the top words, then the nearest of 64 steps.
    const int s = 8 - static_cast<int>(gap);  // 1..8
    u64 remainder;
    const u64 q256 = Div128(b.M.W[0] >> (64 - s), b.M.W[0] << s, a.M.W[0], remainder);
    i = static_cast<int>(std::min<u64>((q256 + 2) >> 2, tables::AtanStepCount));
  }
  if (i == 0) {
    const TFloat<N> u = FMul(b, Reciprocal(a));
    result.Floating = true;
    result.Value = AtanSeries(u);
    result.ErrBits = std::max({inputErrBits + 2, 7, SeriesErrBits<N>()});
    return result;
  }
  const TFloat<N> b64{b.M, b.Exp + 6}, a64{a.M, a.Exp + 6};
  bool negative;
  const TFloat<N> numerator = FSub(b64, FMulSmall(a, static_cast<u64>(i)), negative);
  const TFloat<N> denominator = FAdd(a64, FMulSmall(b, static_cast<u64>(i)));
  const TFloat<N> u = FMul(numerator, Reciprocal(denominator));
  const TFixed<N> atanU = ToFixed(AtanSeries(u), 0);
  result.Floating = false;
  result.Fixed = Load<N>(tables::AtanSteps[i]);
  if (negative) {
    Sub(result.Fixed, atanU);
  } else {
    Add(result.Fixed, atanU);
  }
  result.ErrBits = std::max(inputErrBits + 5, SeriesErrBits<N>());
  return result;
}

// The angle of (x, y) from atan(small/large) of the magnitudes: swapped when
// |y| > |x| (the angle is then pi/2 -+ the arc tangent), xNegative when
// the point lies left of the axis (pi less the angle).
template <int N>
bool RoundAngle(const TAtan<N>& t, bool swapped, bool xNegative, bool negative, TExtendedParts& out) {
  if (!swapped && !xNegative) {
    if (t.Floating) return RoundTo64(t.Value, t.ErrBits, negative, out);
    const int lz = LeadingZeros<N>(t.Fixed.W);
    return RoundTo64(Normalized(t.Fixed, 0), t.ErrBits + lz, negative, out);
  }
  // A quarter of the angle as a fraction, so that pi fits: the conversions
  // shrink the arc tangent's error, and pi/4, pi/8 and the shifts add three
  // units.
  const TFixed<N> quarter = t.Floating ? ToFixed(t.Value, 2) : Shifted(t.Fixed, 2);
  const int errBits = std::max(t.ErrBits, 3) + 1;
  TFixed<N> angle = Load<N>(tables::QuarterPi);  // pi, quartered
  if (swapped) angle = Shifted(angle, 1);        // pi/2, quartered
  if (swapped && xNegative) {
    Add(angle, quarter);
  } else {
    Sub(angle, quarter);
  }
  const int lz = LeadingZeros<N>(angle.W);
  return RoundTo64(Normalized(angle, 2), errBits + lz, negative, out);
}

// pi, pi/2, pi/4 and 3pi/4 (quarters = 4, 2, 1, 3) to nearest.
inline TExtendedParts PiMultiple(int quarters, bool negative) {
  TExtendedParts out;
  auto make = [&]<int N>() {
    const TFloat<N> q{Load<N>(tables::QuarterPi), 0};  // pi/4
    const TFloat<N> v = quarters == 3 ? FAdd(FMulSmall(q, 2), q) : TFloat<N>{q.M, quarters == 4 ? 2 : quarters == 2 ? 1 : 0};
    return RoundTo64(v, 4, negative, out);
  };
  AtLevels(-1, make);
  return out;
}

}  // namespace selvane::extended_math
