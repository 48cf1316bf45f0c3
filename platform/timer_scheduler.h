// Periodic timers for a backend whose window system has none of its own that
// run through its event loop (SDL, the tests' fake): a fixed table of timers
// clocked by the backend's millisecond clock. A timer that comes due is
// pending once, however late the loop comes to it; its next period counts
// from the moment it is taken.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/backend.h"

namespace selvane::platform {

class TTimerScheduler {
 public:
  // How many timers can run at once; one more is refused.
  static constexpr std::size_t Capacity = 16;

  // Starts the timer, or restarts its period with the new interval, from the
  // clock reading now. False when the table is full.
  bool Start(TTimerId timer, std::uint32_t intervalMs, std::uint32_t now);
  void Stop(TTimerId timer);

  // Milliseconds from now until the earliest timer is due (0 when one is);
  // -1 when none runs.
  int MillisecondsToNext(std::uint32_t now) const;
  // The timer due longest, with its next period counted from now; 0 when
  // none is due.
  TTimerId TakeDue(std::uint32_t now);

 private:
  struct TEntry {
    TTimerId Timer = 0;  // 0: a free place
    std::uint32_t Interval = 0;
    std::uint32_t Due = 0;
  };

  TEntry* Find(TTimerId timer);

  std::array<TEntry, Capacity> Entries_{};
};

}  // namespace selvane::platform
