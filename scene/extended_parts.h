// A value of the 80-bit extended format taken apart into sign, exponent and
// 64-bit significand, and put together again. The correctly rounded functions
// work on these parts in integer arithmetic, so they give the same bits
// whatever type carries the format on a machine.
#pragma once

#include <cstdint>

namespace selvane {

struct TExtendedParts {
  enum class TKind : std::uint8_t { Zero, Finite, Infinite, NaN };
  TKind Kind = TKind::Zero;
  bool Negative = false;
  // For a finite value: (-1)^Negative * Significand * 2^(Exponent - 63), with
  // the top bit of Significand set (values below the format's normal range
  // are normalised too, with an Exponent below -16382).
  std::int32_t Exponent = 0;
  std::uint64_t Significand = 0;
};

// The format's exponent range for normal values.
inline constexpr std::int32_t ExtendedMinExponent = -16382;
inline constexpr std::int32_t ExtendedMaxExponent = 16383;

}  // namespace selvane
