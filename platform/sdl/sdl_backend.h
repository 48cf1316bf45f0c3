// The SDL2 backend: windows, surface fills, events, timers and boxes of the
// backend contract over SDL's video subsystem, for Linux (X11, and Wayland
// where SDL picks it). SDL's types stay inside this folder.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace selvane::platform::sdl {

// A window handle is SDL's window ID, so SDL_GetWindowFromID finds the
// window of a handle.
std::unique_ptr<TBackend> MakeSdlBackend();

}  // namespace selvane::platform::sdl
