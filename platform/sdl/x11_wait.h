// The SDL backend's own wait for events on an X display, in place of
// SDL_WaitEventTimeout. It does work of SDL's itself, as the Wayland wait and
// the pictures of x11_picture.h and wayland_picture.h do, and is there for
// what it saves, as bench/x11_wait.sh measures it on Xvfb with openbox
// (medians of three 10 s runs, 2 cores):
//   - the stop signals wake it through its own poll: an idle window (the
//     start-up box up) wakes 0 times a second, against 20 with SDL's wait,
//     which no held-back signal can end and so must come back to look;
//   - SDL's event queue is pumped only when the connection has something or
//     SDL's timed chores are due, not around every sleep: the running
//     animation takes 3.0 % of a core against 3.7 %, and makes about 4,400
//     system calls a second against 14,500 (perf stat, raw_syscalls).
// SELVANE_SDL_WAIT=1 turns it off, and SDL's own wait serves.
#pragma once

#include <memory>

#include "platform/sdl/display_wait.h"

struct SDL_Window;

namespace selvane::platform::sdl {

class TX11Wait final : public TDisplayWait {
 public:
  // For the display connection of the window, woken also when wake (a
  // descriptor, -1 for none) becomes readable; nothing when the window is
  // not on X, Xlib is not built in, or SELVANE_SDL_WAIT is set.
  static std::unique_ptr<TX11Wait> For(SDL_Window* window, int wake);

 private:
  TX11Wait(void* display, int connection, int wake) : Display_(display), Connection_(connection), Wake_(wake) {}
  bool Sleep(int waitMs) const override;

  void* Display_;
  int Connection_;
  int Wake_;
};

}  // namespace selvane::platform::sdl
