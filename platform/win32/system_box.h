// The system's message box (MessageBoxW), and its end when the program ends
// while one is up.
#pragma once

#include "platform/backend.h"
#include "platform/win32/event_relay.h"

namespace selvane::platform::win32 {

class TSystemBoxes {
 public:
  // Shows the box and waits for its answer, as ShowMessageBox does. Its own
  // modal loop goes on dispatching the windows' messages, whose events go
  // through relay; an error one of them raised is raised here once the box
  // is gone.
  int Show(const TMessageBoxRequest& request, TEventRelay& relay);

  // The program is ending: the boxes of this thread that are up (dialogs of
  // the system's box class) go at once, as their close box would take them.
  void EndAll();

 private:
  // How many boxes are up, and whether the program ended while one was.
  int Depth_ = 0;
  bool EndedDuringBox_ = false;
};

}  // namespace selvane::platform::win32
