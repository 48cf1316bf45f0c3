// The 80-bit extended format and the named conversions that every frame's
// arithmetic is written in. A formula is reproduced cell for cell only when
// each operand is widened to Real before it is operated on and each value the
// scene holds as a double is rounded exactly once, where it is stored.
//
// Real is the x87's own long double where the machine has it, and a software
// type with the same 64-bit significand and the same rounding elsewhere: the
// two give the same bits for + - * /, square root and every conversion here.
// The build chooses (SELVANE_SOFT_REAL). Both offer the same functions:
// ExtendedValue, PartsOf, RealFromParts, RoundEven, RoundEven64, TruncZero,
// Floor, FloorInt, CeilInt, Sqrt, HoldDouble and UseExtendedRounding. Constants are given as exact
// significands and exponents, never as long double literals, whose meaning
// changes from one machine to the next.
#pragma once

#include <cstdint>

#include "scene/extended_parts.h"

#if defined(SELVANE_SOFT_REAL)

#include "scene/soft_extended.h"

namespace selvane {

using Real = TSoftExtended;

// The software type rounds by itself: no processor state to put right (the
// x87's UseExtendedRounding).
inline void UseExtendedRounding() {}

// significand * 2^exponent, exactly within the format's normal range.
constexpr Real ExtendedValue(std::uint64_t significand, int exponent) {
  return TSoftExtended::Scaled(significand, exponent);
}

// The value of the parts. Exact for finite values within the normal range;
// below it the significand is rounded to the places the format has there,
// to nearest, ties to even; above it the value is infinite.
inline Real RealFromParts(const TExtendedParts& p) { return TSoftExtended::FromParts(p); }

}  // namespace selvane

#else

#include "scene/x87_extended.h"

namespace selvane {
using Real = long double;
}  // namespace selvane

#endif

namespace selvane {

// pi to the nearest extended value, and the extended constants the formulas
// name; each the value nearest to the decimal it stands for.
inline constexpr Real Pi = ExtendedValue(0xC90FDAA22168C235u, -62);
inline constexpr Real Point2 = ExtendedValue(0xCCCCCCCCCCCCCCCDu, -66);
inline constexpr Real Point3 = ExtendedValue(0x999999999999999Au, -65);
inline constexpr Real Point7 = ExtendedValue(0xB333333333333333u, -64);
inline constexpr Real OnePoint2 = ExtendedValue(0x999999999999999Au, -63);

}  // namespace selvane
