// The 80-bit extended format in software, for machines whose long double is
// not the x87's: a sign, a 15-bit exponent and a 64-bit significand with an
// explicit top bit, kept the way the x87 keeps them. Every operation works out
// the exact result in integers (128 bits are enough for each) and rounds it
// once, to nearest with ties to even, as the x87 does with its precision
// control at 64 bits; results below the normal range are the format's
// denormals, rounded in that same single step. The bits are the x87's for
// + - * /, square root, comparisons and the conversions from integers and
// doubles and to doubles.
//
// It needs a 128-bit integer and doubles that are IEEE binary64 evaluated as
// doubles; the build checks both before it chooses this type.
#pragma once

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "scene/bit_cast.h"
#include "scene/extended_parts.h"

namespace selvane {

__extension__ typedef unsigned __int128 TUint128;

namespace soft_detail {

constexpr int LeadingZeros(TUint128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// wide / 2^shift to nearest, ties to even. below: the value has more non-zero
// bits under the lowest bit of wide, so it lies strictly above wide (and a
// tie is no tie).
constexpr TUint128 RoundShift(TUint128 wide, int shift, bool below) {
  if (shift <= 0) return wide;  // what lies below is under half a unit
  if (shift > 128) return 0;    // all of it is under half a unit
  const TUint128 kept = shift == 128 ? 0 : wide >> shift;
  const TUint128 rest = shift == 128 ? wide : wide & ((TUint128{1} << shift) - 1);
  const TUint128 half = TUint128{1} << (shift - 1);
  return kept + ((rest > half || (rest == half && (below || (kept & 1) != 0))) ? 1 : 0);
}

}  // namespace soft_detail

class TSoftExtended {
 public:
  // The fields as the x87 keeps them: the sign in bit 15 of the top word and
  // the biased exponent in its low 15 bits.
  static constexpr std::uint16_t SignBit = 0x8000;
  static constexpr int ExponentBias = 16383;
  static constexpr int MaxBiased = 0x7FFF;  // infinities and NaNs
  static constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t QuietBit = TopBit >> 1;

  constexpr TSoftExtended() = default;  // +0

  // Every integer of up to 64 bits is exact in the format.
  template <std::integral TInt>
  constexpr TSoftExtended(TInt value) {  // NOLINT(google-explicit-constructor): mixes as long double does
    bool negative = false;
    if constexpr (std::is_signed_v<TInt>) negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    *this = Rounded(negative, 0, magnitude, false);
  }

  // Every double is exact in the format, its denormals included.
  constexpr TSoftExtended(double value) {  // NOLINT(google-explicit-constructor)
    const auto bits = BitCast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
      // A NaN keeps its payload, moved up under the quiet bit, as the x87
      // loads it.
      *this = fraction == 0 ? Infinity(negative)
                            : FromEncoding(Top(negative, MaxBiased), TopBit | QuietBit | (fraction << 11));
    } else if (biased == 0) {
      *this = Rounded(negative, -1074, fraction, false);
    } else {
      *this = Rounded(negative, biased - 1075, fraction | (std::uint64_t{1} << 52), false);
    }
  }

  // A value from the fields as the x87 keeps them. Only the encodings that
  // arithmetic gives are meant: the significand's top bit set exactly when
  // the biased exponent is not 0.
  static constexpr TSoftExtended FromEncoding(std::uint16_t signAndExponent, std::uint64_t significand) {
    TSoftExtended x;
    x.SignAndExponentField = signAndExponent;
    x.SignificandField = significand;
    return x;
  }
  constexpr std::uint16_t SignAndExponent() const { return SignAndExponentField; }
  constexpr std::uint64_t Significand() const { return SignificandField; }

  // significand * 2^exponent, rounded once (exact within the normal range).
  static constexpr TSoftExtended Scaled(std::uint64_t significand, int exponent) {
    return Rounded(false, exponent, significand, false);
  }

  // The value of the parts: exact within the normal range; below it rounded
  // to the places the format has there; above it infinite.
  static constexpr TSoftExtended FromParts(const TExtendedParts& p) {
    using K = TExtendedParts::TKind;
    if (p.Kind == K::NaN) return QuietNaN();
    if (p.Kind == K::Zero) return Rounded(p.Negative, 0, 0, false);
    if (p.Kind == K::Infinite || p.Exponent > ExtendedMaxExponent) return Infinity(p.Negative);
    return Rounded(p.Negative, p.Exponent - 63, p.Significand, false);
  }

  constexpr TExtendedParts Parts() const {
    TExtendedParts p;
    p.Negative = IsNegative();
    if (Biased() == MaxBiased) {
      p.Kind = IsNaN() ? TExtendedParts::TKind::NaN : TExtendedParts::TKind::Infinite;
      return p;
    }
    if (SignificandField == 0) return p;  // zero
    p.Kind = TExtendedParts::TKind::Finite;
    const int shift = std::countl_zero(SignificandField);  // not 0 only for denormals
    p.Significand = SignificandField << shift;
    p.Exponent = (Biased() == 0 ? 1 : Biased()) - ExponentBias - shift;
    return p;
  }

  constexpr bool IsNaN() const { return Biased() == MaxBiased && (SignificandField << 1) != 0; }
  constexpr bool IsInfinite() const { return Biased() == MaxBiased && (SignificandField << 1) == 0; }
  constexpr bool IsFinite() const { return Biased() != MaxBiased; }
  constexpr bool IsZero() const { return Biased() == 0 && SignificandField == 0; }
  constexpr bool IsNegative() const { return (SignAndExponentField & SignBit) != 0; }

  // The nearest double, ties to even: double's denormals rounded in the same
  // single step, and what lies beyond its range infinite.
  constexpr double ToDouble() const {
    const std::uint64_t sign = IsNegative() ? std::uint64_t{1} << 63 : 0;
    constexpr std::uint64_t DoubleInfinity = 0x7FF0000000000000u;
    if (IsNaN()) return BitCast<double>(sign | DoubleInfinity | ((SignificandField << 1) >> 12) | (1ull << 51));
    if (IsInfinite()) return BitCast<double>(sign | DoubleInfinity);
    if (IsZero()) return BitCast<double>(sign);
    const TExtendedParts p = Parts();
    // The last place kept: 2^(exponent - 52) for a normal double, the
    // denormals' fixed 2^-1074 below.
    int unit = (p.Exponent < -1022 ? -1022 : p.Exponent) - 52;
    TUint128 kept = soft_detail::RoundShift(p.Significand, unit - (p.Exponent - 63), false);
    if (kept >> 53) kept >>= 1, ++unit;  // rounded up to the next power of two
    std::uint64_t biased = 0;
    if (kept >> 52) {
      biased = static_cast<std::uint64_t>(unit + 52 + 1023);
      if (biased >= 0x7FF) return BitCast<double>(sign | DoubleInfinity);
    }
    return BitCast<double>(sign | (biased << 52) |
                                 (static_cast<std::uint64_t>(kept) & ((std::uint64_t{1} << 52) - 1)));
  }

  constexpr TSoftExtended operator-() const {
    return FromEncoding(static_cast<std::uint16_t>(SignAndExponentField ^ SignBit), SignificandField);
  }
  constexpr TSoftExtended operator+() const { return *this; }

  friend constexpr TSoftExtended operator+(TSoftExtended a, TSoftExtended b) { return Add(a, b); }
  friend constexpr TSoftExtended operator-(TSoftExtended a, TSoftExtended b) {
    return b.IsNaN() ? Add(a, b) : Add(a, -b);
  }
  friend constexpr TSoftExtended operator*(TSoftExtended a, TSoftExtended b) { return Multiply(a, b); }
  friend constexpr TSoftExtended operator/(TSoftExtended a, TSoftExtended b) { return Divide(a, b); }
  constexpr TSoftExtended& operator+=(TSoftExtended b) { return *this = *this + b; }
  constexpr TSoftExtended& operator-=(TSoftExtended b) { return *this = *this - b; }
  constexpr TSoftExtended& operator*=(TSoftExtended b) { return *this = *this * b; }
  constexpr TSoftExtended& operator/=(TSoftExtended b) { return *this = *this / b; }

  // NaN is unordered: equal to nothing, below and above nothing. The two
  // zeros are equal.
  friend constexpr bool operator==(TSoftExtended a, TSoftExtended b) {
    return Compare(a, b) == std::partial_ordering::equivalent;
  }
  friend constexpr std::partial_ordering operator<=>(TSoftExtended a, TSoftExtended b) { return Compare(a, b); }

  // The square root, correctly rounded; -0 for -0, NaN below zero.
  TSoftExtended SquareRoot() const {
    if (IsNaN()) return PropagateNaN(*this, *this);
    if (IsZero()) return *this;
    if (IsNegative()) return DefaultNaN();
    if (IsInfinite()) return *this;
    const TExtendedParts p = Parts();
    // x = significand * 2^(exponent - 63). Widened by 63 or 64 places, so
    // that what is left of the power of two is even, the significand becomes
    // n in [2^126, 2^128), whose root r lies in [2^63, 2^64).
    const int widen = ((p.Exponent - 63 - 63) & 1) == 0 ? 63 : 64;
    const TUint128 n = TUint128{p.Significand} << widen;
    const std::uint64_t r = IntegerRoot(n);
    const TUint128 remainder = n - TUint128{r} * r;
    // The root is r + f with 0 <= f < 1; f >= 1/2 exactly when n > r^2 + r
    // (f is never 1/2: (r + 1/2)^2 is not a whole number). The rounding sees
    // r, f's first place, and whether anything follows it.
    const TUint128 halves = (TUint128{r} << 1) | (remainder > r ? 1 : 0);
    return Rounded(false, (p.Exponent - 63 - widen) / 2 - 1, halves, remainder != 0);
  }

  // The x87's default NaN for an invalid operation, and the plain quiet NaN.
  static constexpr TSoftExtended DefaultNaN() { return FromEncoding(SignBit | MaxBiased, TopBit | QuietBit); }
  static constexpr TSoftExtended QuietNaN() { return FromEncoding(MaxBiased, TopBit | QuietBit); }
  static constexpr TSoftExtended Infinity(bool negative) { return FromEncoding(Top(negative, MaxBiased), TopBit); }

 private:
  std::uint64_t SignificandField = 0;
  std::uint16_t SignAndExponentField = 0;

  constexpr int Biased() const { return SignAndExponentField & MaxBiased; }
  static constexpr std::uint16_t Top(bool negative, int biased) {
    return static_cast<std::uint16_t>((negative ? SignBit : 0) | biased);
  }

  // The one rounding every result goes through: (-1)^negative * wide *
  // 2^scale, plus a little more when below is set, to a normal value, a
  // denormal (last place fixed at 2^-16445), a signed zero or an infinity.
  static constexpr TSoftExtended Rounded(bool negative, int scale, TUint128 wide, bool below) {
    if (wide == 0) return FromEncoding(Top(negative, 0), 0);  // the operations never pass below with 0
    const int exponent = 127 - soft_detail::LeadingZeros(wide) + scale;
    int unit = (exponent < ExtendedMinExponent ? ExtendedMinExponent : exponent) - 63;
    // Exact when the value has no places below the unit (at most 64 places).
    TUint128 kept = unit < scale ? wide << (scale - unit) : soft_detail::RoundShift(wide, unit - scale, below);
    if (kept >> 64) kept >>= 1, ++unit;  // rounded up to the next power of two
    const auto significand = static_cast<std::uint64_t>(kept);
    if ((significand & TopBit) == 0) return FromEncoding(Top(negative, 0), significand);  // denormal or zero
    const int biased = unit + 63 + ExponentBias;
    if (biased >= MaxBiased) return Infinity(negative);
    return FromEncoding(Top(negative, biased), significand);
  }

  // A NaN operand goes through made quiet; of two, the one with the larger
  // significand, as the x87 chooses.
  static constexpr TSoftExtended PropagateNaN(TSoftExtended a, TSoftExtended b) {
    TSoftExtended n = a.IsNaN() ? a : b;
    if (a.IsNaN() && b.IsNaN() && b.SignificandField > a.SignificandField) n = b;
    n.SignificandField |= QuietBit;
    return n;
  }

  static constexpr TSoftExtended Add(TSoftExtended a, TSoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    if (a.IsInfinite() || b.IsInfinite()) {
      if (a.IsInfinite() && b.IsInfinite() && a.IsNegative() != b.IsNegative()) return DefaultNaN();
      return a.IsInfinite() ? a : b;
    }
    if (a.IsZero() && b.IsZero()) return Rounded(a.IsNegative() && b.IsNegative(), 0, 0, false);
    if (a.IsZero()) return b;
    if (b.IsZero()) return a;
    TExtendedParts x = a.Parts(), y = b.Parts();
    if (x.Exponent < y.Exponent || (x.Exponent == y.Exponent && x.Significand < y.Significand)) {
      const TExtendedParts t = x;
      x = y;
      y = t;
    }
    // |x| >= |y|. Both significands get 62 spare places below (and room for
    // a carry above); y moves down by the exponents' difference, and what it
    // loses there only tells that there is more.
    const int distance = x.Exponent - y.Exponent;
    const TUint128 large = TUint128{x.Significand} << 62;
    const TUint128 small = TUint128{y.Significand} << 62;
    const TUint128 moved = distance > 127 ? 0 : small >> distance;
    const bool lost = distance > 127 || (moved << distance) != small;
    const int scale = x.Exponent - 63 - 62;
    if (x.Negative == y.Negative) return Rounded(x.Negative, scale, large + moved, lost);
    // large - (moved + a fraction) = (large - moved - 1) + (1 - the fraction).
    // Something is lost only when y is over 2^62 times smaller: the
    // difference keeps at least 124 places and the fraction stays far below
    // the one the rounding looks at.
    const TUint128 difference = large - moved - (lost ? 1 : 0);
    if (difference == 0) return TSoftExtended();  // exact cancellation gives +0
    return Rounded(x.Negative, scale, difference, lost);
  }

  static constexpr TSoftExtended Multiply(TSoftExtended a, TSoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool negative = a.IsNegative() != b.IsNegative();
    if (a.IsInfinite() || b.IsInfinite()) return a.IsZero() || b.IsZero() ? DefaultNaN() : Infinity(negative);
    if (a.IsZero() || b.IsZero()) return Rounded(negative, 0, 0, false);
    const TExtendedParts x = a.Parts(), y = b.Parts();
    return Rounded(negative, (x.Exponent - 63) + (y.Exponent - 63), TUint128{x.Significand} * y.Significand, false);
  }

  static constexpr TSoftExtended Divide(TSoftExtended a, TSoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    const bool negative = a.IsNegative() != b.IsNegative();
    if (a.IsInfinite()) return b.IsInfinite() ? DefaultNaN() : Infinity(negative);
    if (b.IsInfinite()) return Rounded(negative, 0, 0, false);
    if (b.IsZero()) return a.IsZero() ? DefaultNaN() : Infinity(negative);
    if (a.IsZero()) return Rounded(negative, 0, 0, false);
    const TExtendedParts x = a.Parts(), y = b.Parts();
    // The quotient of the significands in two steps of 64 places each: the
    // first gives 64 or 65 places, the second 64 more from the remainder. Of
    // those the top 126 or 127 are kept (they must fit 128 bits); the last
    // two and the final remainder only tell whether there is more.
    const TUint128 numerator = TUint128{x.Significand} << 64;
    const TUint128 quotient = numerator / y.Significand;
    const TUint128 remainder = numerator % y.Significand;
    const TUint128 next = (remainder << 64) / y.Significand;
    const TUint128 last = (remainder << 64) % y.Significand;
    const TUint128 wide = (quotient << 62) | (next >> 2);
    const bool below = (next & 3) != 0 || last != 0;
    return Rounded(negative, x.Exponent - y.Exponent - 126, wide, below);
  }

  static constexpr std::partial_ordering Compare(TSoftExtended a, TSoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return std::partial_ordering::unordered;
    if (a.IsZero() && b.IsZero()) return std::partial_ordering::equivalent;
    if (a.IsNegative() != b.IsNegative())
      return a.IsNegative() ? std::partial_ordering::less : std::partial_ordering::greater;
    // The same sign: magnitudes order as biased exponent, then significand.
    const TUint128 x = (TUint128{static_cast<std::uint64_t>(a.Biased())} << 64) | a.SignificandField;
    const TUint128 y = (TUint128{static_cast<std::uint64_t>(b.Biased())} << 64) | b.SignificandField;
    if (x == y) return std::partial_ordering::equivalent;
    return (x < y) != a.IsNegative() ? std::partial_ordering::less : std::partial_ordering::greater;
  }

  // The largest r with r^2 <= n, for n in [2^126, 2^128). Starts from the
  // double's root (good to about 50 places), then takes Newton steps in
  // integers: the first lands at or above the root, and each further one
  // comes down until it would stop falling.
  static std::uint64_t IntegerRoot(TUint128 n) {
    const double estimate = std::sqrt(static_cast<double>(n));
    TUint128 r = estimate >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
    if (r == 0) r = 1;
    r = (r + n / r) / 2;
    for (;;) {
      const TUint128 next = (r + n / r) / 2;
      if (next >= r) break;
      r = next;
    }
    return static_cast<std::uint64_t>(r);
  }
};

// The named conversions of the format, for this type; the same names and
// results as those of the x87's long double.

inline TExtendedParts PartsOf(TSoftExtended x) { return x.Parts(); }

// x to an integral value toward minus infinity, or to nearest with halves to
// even. Infinities, NaN and zeros stay as they are.
constexpr TSoftExtended Floor(TSoftExtended x) {
  if (!x.IsFinite() || x.IsZero()) return x;
  const TExtendedParts p = x.Parts();
  if (p.Exponent >= 63) return x;  // no places below the units
  if (p.Exponent < 0) return p.Negative ? TSoftExtended(-1) : TSoftExtended(0);
  const int shift = 63 - p.Exponent;
  std::uint64_t whole = p.Significand >> shift;
  if (p.Negative && (p.Significand << (64 - shift)) != 0) ++whole;
  return p.Negative ? -TSoftExtended(whole) : TSoftExtended(whole);
}
constexpr TSoftExtended RoundToIntegral(TSoftExtended x) {
  if (!x.IsFinite() || x.IsZero()) return x;
  const TExtendedParts p = x.Parts();
  if (p.Exponent >= 63) return x;
  const auto whole = static_cast<std::uint64_t>(soft_detail::RoundShift(p.Significand, 63 - p.Exponent, false));
  return p.Negative ? -TSoftExtended(whole) : TSoftExtended(whole);  // keeps the sign of a zero
}

// An integral x as an integer in [-limit, limit - 1]; outside that range, and
// for NaN, -limit: the x87's "integer indefinite".
constexpr std::int64_t IntegerOrIndefinite(TSoftExtended integral, std::uint64_t limit) {
  const auto indefinite = static_cast<std::int64_t>(std::uint64_t{0} - limit);
  if (!integral.IsFinite()) return indefinite;
  if (integral.IsZero()) return 0;
  const TExtendedParts p = integral.Parts();
  if (p.Exponent < 0) return 0;
  if (p.Exponent > 63) return indefinite;
  const std::uint64_t magnitude = p.Significand >> (63 - p.Exponent);
  if (p.Negative) return magnitude > limit ? indefinite : static_cast<std::int64_t>(std::uint64_t{0} - magnitude);
  return magnitude >= limit ? indefinite : static_cast<std::int64_t>(magnitude);
}

inline constexpr std::uint64_t Int32Limit = std::uint64_t{1} << 31;
inline constexpr std::uint64_t Int64Limit = std::uint64_t{1} << 63;

// As llrintl gives it: the nearest integer, halves to even, or the indefinite
// (INT64_MIN) outside the int64 range; and its low 32 bits, as the x86-64
// lrintl result converted to int32.
constexpr std::int64_t RoundEven64(TSoftExtended x) { return IntegerOrIndefinite(RoundToIntegral(x), Int64Limit); }
constexpr std::int32_t RoundEven(TSoftExtended x) { return static_cast<std::int32_t>(RoundEven64(x)); }

// As the x87 stores a 32-bit integer: INT32_MIN for what does not fit.
constexpr std::int32_t TruncZero(TSoftExtended x) {
  if (!x.IsFinite()) return static_cast<std::int32_t>(IntegerOrIndefinite(x, Int32Limit));
  const TSoftExtended toward = x.IsNegative() ? -Floor(-x) : Floor(x);
  return static_cast<std::int32_t>(IntegerOrIndefinite(toward, Int32Limit));
}
constexpr std::int32_t FloorInt(TSoftExtended x) {
  return static_cast<std::int32_t>(IntegerOrIndefinite(Floor(x), Int32Limit));
}
constexpr std::int32_t CeilInt(TSoftExtended x) {
  return static_cast<std::int32_t>(IntegerOrIndefinite(-Floor(-x), Int32Limit));
}

inline TSoftExtended Sqrt(TSoftExtended x) { return x.SquareRoot(); }
constexpr double HoldDouble(TSoftExtended x) { return x.ToDouble(); }

}  // namespace selvane
