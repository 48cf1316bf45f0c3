// Events on their way from the window procedure to the toolkit's sink. The
// procedure is called from the system's own frames (DispatchMessage, a
// message box's loop), which an error must not unwind through: it is kept
// and raised again once the system has returned.
#pragma once

#include <exception>

#include "platform/backend.h"

namespace selvane::platform::win32 {

class TEventRelay {
 public:
  void SetSink(TEventSink* sink) { Sink_ = sink; }

  // Hands the event to the sink: whether it wants more (with no sink, it
  // does). A handler's error is kept for RethrowPending, the first one
  // only, and a key event's key is cleared, so the key has no effect.
  bool Hand(TEvent& event);

  // Raises the error kept, if any, once the system's frames are left.
  void RethrowPending();

  // A round of messages begins; Ending says whether the sink has since
  // wanted no more events in it.
  void StartRound() { Ending_ = false; }
  bool Ending() const { return Ending_; }

 private:
  TEventSink* Sink_ = nullptr;
  bool Ending_ = false;
  std::exception_ptr Pending_;
};

}  // namespace selvane::platform::win32
