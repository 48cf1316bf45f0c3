// Events handed to the sink, an error kept across the system's frames.
#include "platform/win32/event_relay.h"

namespace selvane::platform::win32 {

bool TEventRelay::Hand(TEvent& event) {
  if (!Sink_) return true;
  bool more = false;
  try {
    more = Sink_->HandleEvent(event);
  } catch (...) {
    if (!Pending_) Pending_ = std::current_exception();
    event.Key = 0;
  }
  if (!more) Ending_ = true;
  return more;
}

void TEventRelay::RethrowPending() {
  if (!Pending_) return;
  std::exception_ptr error = Pending_;
  Pending_ = nullptr;
  std::rethrow_exception(error);
}

}  // namespace selvane::platform::win32
