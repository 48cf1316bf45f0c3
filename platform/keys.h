// Virtual-key codes: the 16-bit key numbers the key-down event carries.
#pragma once

#include <cstdint>

namespace selvane::platform {

inline constexpr std::uint16_t vkReturn = 13;
inline constexpr std::uint16_t vkEscape = 27;
inline constexpr std::uint16_t vkSpace = 32;
inline constexpr std::uint16_t vkF4 = 115;

}  // namespace selvane::platform
