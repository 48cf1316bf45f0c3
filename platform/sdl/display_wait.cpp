// The round of a wait on the display connection.
#include "platform/sdl/display_wait.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/sdl/monotonic_clock.h"

namespace selvane::platform::sdl {

namespace {

// The longest SDL goes unpumped while nothing comes from the display: its
// own timed chores (the screen saver held off, focus changes settled, keys
// repeated) wait no longer.
constexpr int PumpIntervalMs = 8;

bool TakeEvent(SDL_Event& event) { return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; }

}  // namespace

bool TDisplayWait::Wanted() {
  const char* off = std::getenv("SELVANE_SDL_WAIT");
  return !off || !*off || *off == '0';
}

void TDisplayWait::Pump() {
  SDL_PumpEvents();
  LastPump_ = MonotonicNanoseconds();
}

bool TDisplayWait::Next(SDL_Event& event, int waitMs) {
  if (TakeEvent(event)) return true;
  // A long wait starts from what is there now, as SDL's does.
  if (waitMs < 0 || waitMs > PumpIntervalMs) {
    Pump();
    if (TakeEvent(event)) return true;
  }
  // Pumped only when the connection woke the wait, or SDL's chores are due.
  const bool connection = Sleep(waitMs);
  if (connection || MonotonicNanoseconds() - LastPump_ >= PumpIntervalMs * std::int64_t{1000000}) Pump();
  return TakeEvent(event);
}

}  // namespace selvane::platform::sdl
