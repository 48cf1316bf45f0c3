// Values of the format made from their parts, and their parts written out
// for failure messages: the same bits whichever type carries Real, where a
// long double literal or std::numeric_limits<Real> would not be (the
// software type takes doubles only, and has no numeric_limits).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "scene/exact.h"

namespace selvane::test {

inline constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

// significand * 2^(exponent - 63), the significand's top bit set; below the
// normal range rounded to the places the format has there.
inline Real FromBits(std::uint64_t significand, int exponent, bool negative = false) {
  TExtendedParts p;
  p.Kind = TExtendedParts::TKind::Finite;
  p.Significand = significand;
  p.Exponent = exponent;
  p.Negative = negative;
  return RealFromParts(p);
}

inline Real Infinity(bool negative = false) {
  TExtendedParts p;
  p.Kind = TExtendedParts::TKind::Infinite;
  p.Negative = negative;
  return RealFromParts(p);
}

inline Real QuietNaN() {
  TExtendedParts p;
  p.Kind = TExtendedParts::TKind::NaN;
  return RealFromParts(p);
}

// 2^-16445, 2^-16382 and the largest finite value.
inline Real SmallestSubnormal() { return FromBits(TopBit, ExtendedMinExponent - 63); }
inline Real SmallestNormal() { return FromBits(TopBit, ExtendedMinExponent); }
inline Real Largest() { return FromBits(~std::uint64_t{0}, ExtendedMaxExponent); }

// The neighbour of a positive normal value above it (up) or below it.
inline Real Neighbour(Real x, bool up) {
  TExtendedParts p = PartsOf(x);
  if (up) {
    if (++p.Significand == 0) p.Significand = TopBit, ++p.Exponent;
  } else {
    if (p.Significand-- == TopBit) p.Significand = ~std::uint64_t{0}, --p.Exponent;
  }
  return RealFromParts(p);
}

// x as a hexadecimal literal of its exact value: "-0xC90FDAA22168C235p-62".
inline std::string Describe(Real x) {
  const TExtendedParts p = PartsOf(x);
  const char* sign = p.Negative ? "-" : "+";
  switch (p.Kind) {
    case TExtendedParts::TKind::NaN: return "nan";
    case TExtendedParts::TKind::Infinite: return std::string(sign) + "inf";
    case TExtendedParts::TKind::Zero: return std::string(sign) + "0";
    case TExtendedParts::TKind::Finite: break;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%s0x%016llXp%d", sign, static_cast<unsigned long long>(p.Significand),
                p.Exponent - 63);
  return text;
}

}  // namespace selvane::test
