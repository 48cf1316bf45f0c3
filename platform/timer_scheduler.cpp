// The timer table. Clock readings wrap every 2^32 ms, so times are compared
// by their signed distance from now.
#include "platform/timer_scheduler.h"

#include <algorithm>

namespace selvane::platform {

namespace {

// A period longer than half the clock's range could not be told from one in
// the past.
constexpr std::uint32_t LongestPeriod = 0x7FFFFFFF;

std::int32_t DistanceFrom(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(due - now); }

}  // namespace

TTimerScheduler::TEntry* TTimerScheduler::Find(TTimerId timer) {
  for (TEntry& entry : Entries_) {
    if (entry.Timer == timer) return &entry;
  }
  return nullptr;
}

bool TTimerScheduler::Start(TTimerId timer, std::uint32_t intervalMs, std::uint32_t now) {
  if (timer == 0) return false;
  TEntry* entry = Find(timer);
  if (!entry) entry = Find(0);
  if (!entry) return false;
  entry->Timer = timer;
  entry->Interval = std::min(intervalMs, LongestPeriod);
  entry->Due = now + entry->Interval;
  return true;
}

void TTimerScheduler::Stop(TTimerId timer) {
  if (TEntry* entry = timer ? Find(timer) : nullptr) *entry = TEntry{};
}

int TTimerScheduler::MillisecondsToNext(std::uint32_t now) const {
  bool any = false;
  std::int32_t next = 0;
  for (const TEntry& entry : Entries_) {
    if (entry.Timer == 0) continue;
    const std::int32_t left = DistanceFrom(now, entry.Due);
    if (!any || left < next) next = left;
    any = true;
  }
  if (!any) return -1;
  return std::max<std::int32_t>(next, 0);
}

TTimerId TTimerScheduler::TakeDue(std::uint32_t now) {
  TEntry* due = nullptr;
  for (TEntry& entry : Entries_) {
    if (entry.Timer == 0 || DistanceFrom(now, entry.Due) > 0) continue;
    if (!due || DistanceFrom(now, entry.Due) < DistanceFrom(now, due->Due)) due = &entry;
  }
  if (!due) return 0;
  // Pending once: the next period counts from now, not from when it was due.
  due->Due = now + due->Interval;
  return due->Timer;
}

}  // namespace selvane::platform
