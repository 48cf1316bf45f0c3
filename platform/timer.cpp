// The timer component's state; the application's loop raises its events.
#include "timer.h"

#include <string>

#include "application.h"
#include "errors.h"
#include "form.h"

namespace selvane::platform {

TTimer::TTimer(TForm& Owner) : Owner_(Owner) {}

TTimer::~TTimer() {
  if (Running_) Owner_.Application().ReleaseTimer(this);
}

void TTimer::SetEnabled(bool value) {
  if (value == Enabled_) return;
  Enabled_ = value;
  Update();
}

void TTimer::SetInterval(std::uint32_t value) {
  if (value == Interval_) return;
  Interval_ = value;
  Update();
}

void TTimer::Update() {
  TApplication& application = Owner_.Application();
  if (Enabled_ && Interval_ > 0) {
    if (!Running_ && !application.AcquireTimer(this)) {
      Enabled_ = false;
      throw EOutOfResources(std::string(TimerUnavailableMessage));
    }
    Running_ = true;
    NextDue_ = TClock::now() + std::chrono::milliseconds(Interval_);
  } else if (Running_) {
    application.ReleaseTimer(this);
    Running_ = false;
  }
}

}  // namespace selvane::platform
