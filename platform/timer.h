// The timer component: while enabled, with a non-zero interval and a handler,
// it raises OnTimer through the application's event loop. A timer event that
// is due is pending at most once, however late the loop comes to it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "events.h"
#include "types.h"

namespace selvane::platform {

class TApplication;
class TForm;

class TTimer : public TObject {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TTimer(TForm& Owner);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return Enabled_; }
  // Enabling takes one of the application's timers; when none is left it
  // raises EOutOfResources with TimerUnavailableMessage and stays disabled.
  void SetEnabled(bool value);

  std::uint32_t Interval() const { return Interval_; }
  // Restarts the period when the timer runs.
  void SetInterval(std::uint32_t value);

  TNotifyEvent OnTimer;

  // From the form description; no effect at run time.
  std::string Name;
  int Left = 0;
  int Top = 0;

  TForm& Owner() const { return Owner_; }

  // Whether the loop counts this timer at all.
  bool Running() const { return Running_; }
  TClock::time_point NextDue() const { return NextDue_; }

 private:
  friend class TApplication;
  void Update();

  TForm& Owner_;
  bool Enabled_ = true;
  std::uint32_t Interval_ = 1000;
  bool Running_ = false;
  TClock::time_point NextDue_{};
};

}  // namespace selvane::platform
