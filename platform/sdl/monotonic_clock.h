// The SDL backend's clock for its own pacing: when a timer is due, when a
// held-back picture goes to the display, when SDL's queue was last pumped.
// Monotonic, so that a clock set by hand or by the network moves none of
// them. (The program's own millisecond clock counts through suspend:
// TBackend::Milliseconds.)
#pragma once

#include <time.h>

#include <cstdint>

namespace selvane::platform::sdl {

// Nanoseconds on the monotonic clock.
using TNanoseconds = std::int64_t;

inline TNanoseconds MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<TNanoseconds>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace selvane::platform::sdl
