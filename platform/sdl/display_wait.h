// What the SDL backend's own waits on a display connection share, on X
// (x11_wait.h) and on Wayland (wayland_wait.h): each sleeps in its own poll
// on the connection and the stop signals' descriptor, and has SDL pump its
// queue only when the connection has something or SDL's own timed chores
// are due, where SDL's own wait pumps around every sleep. Only public calls:
// SDL_PumpEvents and SDL_PeepEvents. (SDL's wait would also wake for events
// pushed from other threads; the program has none.)
#pragma once

#include <cstdint>

union SDL_Event;

namespace selvane::platform::sdl {

class TDisplayWait {
 public:
  virtual ~TDisplayWait() = default;

  // The next of SDL's events, waiting up to waitMs for one (no limit when
  // negative); false when the time ran out, or the wake descriptor woke the
  // wait, with none come.
  bool Next(SDL_Event& event, int waitMs);

  // Whether the backend's own wait serves: SELVANE_SDL_WAIT=1 leaves the
  // wait to SDL, for measuring what this one saves.
  static bool Wanted();

 protected:
  // Sleeps until the connection or the wake descriptor has something, or
  // waitMs have passed (no limit when negative); true when the connection
  // has something for SDL's pump.
  virtual bool Sleep(int waitMs) const = 0;

 private:
  void Pump();

  std::int64_t LastPump_ = 0;
};

}  // namespace selvane::platform::sdl
