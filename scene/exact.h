// The 80-bit extended format and the named conversions that every frame's
// arithmetic is written in. A formula is reproduced cell for cell only when
// each operand is widened to Real before it is operated on and each value the
// scene holds as a double is rounded exactly once, where it is stored.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace selvane {

using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64,
              "frames depend on the x87 extended format with a 64-bit significand");
static_assert(std::numeric_limits<Real>::round_style == std::round_to_nearest);

// pi to the nearest extended value; the constants derived from it are formed
// by one extended operation each, as the arm shader expects.
inline constexpr Real Pi = 3.141592653589793238462643383279502884L;

// Nearest integer, halves going to the even integer (the FPU's default mode).
// lrintl rounds in the current mode, which the scene never leaves, and needs
// no change of the control word that a cast would make.
inline std::int32_t RoundEven(Real x) { return static_cast<std::int32_t>(std::lrintl(x)); }
inline std::int32_t TruncZero(Real x) { return static_cast<std::int32_t>(x); }
inline std::int32_t FloorInt(Real x) { return static_cast<std::int32_t>(std::floor(x)); }
inline std::int32_t CeilInt(Real x) { return static_cast<std::int32_t>(std::ceil(x)); }
// The one rounding of a value that is held as a double.
inline double HoldDouble(Real x) { return static_cast<double>(x); }

}  // namespace selvane
