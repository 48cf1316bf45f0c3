// The timer component: while enabled, with a non-zero interval and a handler,
// it raises OnTimer through the application's event loop. It runs as one of
// the backend's periodic timers, under its own address as the timer's number,
// and is known to its owner form, which the loop asks for it when its event
// comes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/types.h"

namespace selvane::platform {

class TForm;

class TTimer : public TObject {
 public:
  explicit TTimer(TForm& Owner);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return Enabled_; }
  // Enabling takes one of the backend's timers; when none is left it raises
  // EOutOfResources with TimerUnavailableMessage and stays disabled.
  void SetEnabled(bool value);

  std::uint32_t Interval() const { return Interval_; }
  // Restarts the period when the timer runs.
  void SetInterval(std::uint32_t value);

  TNotifyEvent OnTimer;

  // From the form description; nothing reads them (the described state, as
  // TForm keeps its own).
  std::string Name;
  int Left = 0;
  int Top = 0;

  TForm& Owner() const { return Owner_; }

  // Whether the backend runs this timer.
  bool Running() const { return Running_; }
  // The number the backend's timer events name this timer by.
  TTimerId Id() const { return reinterpret_cast<TTimerId>(this); }

 private:
  void Update();

  TForm& Owner_;
  bool Enabled_ = true;
  std::uint32_t Interval_ = 1000;
  bool Running_ = false;
};

}  // namespace selvane::platform
