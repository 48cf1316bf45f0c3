// The timer component's state, kept in step with the backend's timer.
#include "platform/timer.h"

#include <string>

#include "platform/errors.h"
#include "platform/form.h"

namespace selvane::platform {

TTimer::TTimer(TForm& Owner) : Owner_(Owner) { Owner_.AttachTimer(*this); }

TTimer::~TTimer() {
  // Stopped first, so the backend keeps no entry under this object's address.
  if (Running_) Owner_.Backend().StopTimer(Id());
  Owner_.DetachTimer(*this);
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

// Each change goes through here: enabled with a non-zero interval (re)starts the backend timer and
// its period; otherwise a running timer stops, so interval 0 stops it while still enabled.
void TTimer::Update() {
  TBackend& backend = Owner_.Backend();
  if (Enabled_ && Interval_ > 0) {
    if (!backend.StartTimer(Id(), Interval_)) {
      Running_ = false;
      // A full timer table leaves it stopped and disabled before the exception.
      Enabled_ = false;
      throw EOutOfResources(std::string(TimerUnavailableMessage));
    }
    Running_ = true;
  } else if (Running_) {
    backend.StopTimer(Id());
    Running_ = false;
  }
}

}  // namespace selvane::platform
