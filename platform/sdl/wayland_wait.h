// The SDL backend's own wait for events on a Wayland compositor, in place of
// SDL_WaitEventTimeout, as x11_wait.h is on X (display_wait.h): one poll on
// the compositor's connection and the stop signals' descriptor, so that a
// stop signal wakes it at once, where SDL's wait, which no held-back signal
// can end, must come back every 50 ms to look. SELVANE_SDL_WAIT=1 turns it
// off, and SDL's own wait serves.
#pragma once

#include <memory>

#include "platform/sdl/display_wait.h"

struct SDL_Window;

namespace selvane::platform::sdl {

class TWaylandWait final : public TDisplayWait {
 public:
  // For the compositor connection of the window, woken also when wake (a
  // descriptor, -1 for none) becomes readable; nothing when the window is
  // not on Wayland, libwayland-client is not built in, or SELVANE_SDL_WAIT is
  // set.
  static std::unique_ptr<TWaylandWait> For(SDL_Window* window, int wake);

 private:
  TWaylandWait(void* display, int wake) : Display_(display), Wake_(wake) {}
  bool Sleep(int waitMs) const override;

  void* Display_;
  int Wake_;
};

}  // namespace selvane::platform::sdl
