// SDL's key codes as the toolkit's virtual-key codes.
#pragma once

#include <cstdint>

namespace selvane::platform::sdl {

// The virtual-key code of an SDL key code (SDL_Keycode, a signed 32-bit
// number); 0 for keys without one. Only the Esc key gives 27.
std::uint16_t VirtualKeyOf(std::int32_t sdlKeycode);

}  // namespace selvane::platform::sdl
