// The working precisions of the correctly rounded functions and the one rule
// that ends their work: a value is rounded to the format only when its error
// bound shows that every value within the bound rounds the same way.
// Otherwise the next, wider precision tries (2, 3, 4, 8, then 16 words).
//
// None of the functions gives a value halfway between two values of the
// format except at the arguments they handle exactly (the results are
// transcendental), so some precision decides every argument. That 16 words
// always do is very likely but not proved: they leave a rounding open only
// for a value within about 2^-900 units in the last place of a halfway
// point, a closeness a value has by chance about once in 2^900, against
// some 2^143 arguments (atan2's distinct ratios; fewer for the others). A
// proof needs the closest cases found by search, which are known for
// doubles but not for this format. So the case is counted where the tests
// can see it (ExtendedMathUndecidedCount) rather than assumed away.
#pragma once

#include <cstdint>

#include "scene/exact.h"
#include "scene/extended_math.h"
#include "scene/extended_math_kernel.h"
#include "scene/extended_math_tables.h"

namespace selvane::extended_math {

namespace tables = extended_math_tables;
using TKind = TExtendedParts::TKind;

// The series are cut off where the first term left out falls below
// 2^-SeriesBits<N>: a sixteenth of a unit at the wide precisions. The
// narrowest stops at 2^-108, 2^20 units: a bound that still decides all but
// one argument in 2^38, for a quarter fewer terms.
template <int N>
constexpr int SeriesBits() {
  return N == tables::FastWords ? 108 : 64 * N + 4;
}
template <int N>
constexpr int SeriesErrBits() {
  return N == tables::FastWords ? 21 : 0;
}

// A finite argument's parts as a number of N words, exactly.
template <int N>
TFloat<N> FromParts(const TExtendedParts& p) {
  TFixed<N> m = Zero<N>();
  m.W[0] = p.Significand;
  return {m, p.Exponent + 1};
}

// The value v rounded to 64 bits with the sign given, when every value
// within 2^errBits units of v rounds the same way; false if one might not
// (out then holds v's own rounding). The rounding turns only at the
// midpoints between neighbours of the format: below a power of two the
// neighbours are twice as close, but an error of less than an eighth of the
// 64-bit spacing never reaches that midpoint. The values rounded here lie
// well inside the format's normal range (the only result that can fall
// below it, atan2's of a tiny ratio, is rounded on its own).
template <int N>
bool RoundTo64(const TFloat<N>& v, int errBits, bool negative, TExtendedParts& out) {
  static_assert(N >= 2);
  out.Kind = TKind::Finite;
  out.Negative = negative;
  out.Exponent = v.Exp - 1;
  out.Significand = v.M.W[0];
  if (IsZero(v.M)) return false;
  // The rest below the 64 bits, against one half of their last place.
  u64 rest[N - 1];
  for (int k = 0; k < N - 1; ++k) rest[k] = v.M.W[k + 1];
  const bool upper = (rest[0] >> 63) != 0;
  if (upper) {
    rest[0] &= ~(u64{1} << 63);  // rest - half
  } else {
    rest[0] |= u64{1} << 63;  // rest + half, whose negation is half - rest
    Negate<N - 1>(rest);
  }
  // rest now holds |rest - half|.
  const int lz = LeadingZeros<N - 1>(rest);
  const int top = 64 * (N - 1) - 1 - lz;  // its highest bit, or -1
  const bool roundUp = upper && top >= 0;
  if (roundUp) {
    ++out.Significand;
    if (out.Significand == 0) {
      out.Significand = u64{1} << 63;
      ++out.Exponent;
    }
  }
  return errBits <= 64 * (N - 1) - 4 && top > errBits;
}

// Called when even the widest precision leaves a rounding undecided.
void CountUndecided();

// f at the words of one level: f.template operator()<N>() evaluates at N
// words and tells whether its bound decides the rounding.
template <class F>
bool AtLevel(int level, F&& f) {
  switch (level) {
    case 0: return f.template operator()<2>();
    case 1: return f.template operator()<3>();
    case 2: return f.template operator()<4>();
    case 3: return f.template operator()<8>();
    default: return f.template operator()<16>();
  }
}

// One level (level >= 0), or every level in turn until one decides; if none
// does, the widest one's value stands and the case is counted.
template <class F>
bool AtLevels(int level, F&& f) {
  if (level >= 0) return AtLevel(level, f);
  for (int l = 0; l < ExtendedMathLevelCount; ++l)
    if (AtLevel(l, f)) return true;
  CountUndecided();
  return false;
}

// A function's value at one level or through all of them (level < 0):
// evaluate.template operator()<N>(out) fills out at N words and tells
// whether it decided.
template <class F>
TMathLevel Evaluate(int level, F&& evaluate) {
  TExtendedParts out;
  auto at = [&]<int N>() { return evaluate.template operator()<N>(out); };
  const bool decided = AtLevels(level, at);
  return {RealFromParts(out), decided};
}

inline Real NaN() {
  TExtendedParts p;
  p.Kind = TKind::NaN;
  return RealFromParts(p);
}

}  // namespace selvane::extended_math
