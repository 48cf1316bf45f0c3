// The SDL backend's modal message box: SDL's own, on the system's display.
#pragma once

#include "platform/backend.h"

namespace selvane::platform::sdl {

// Shows the box centred on the screen and blocks until it is dismissed; the
// index of the button pressed, or -1. When no box can be shown, the caption
// and text go to stderr instead.
int ShowSdlMessageBox(const TMessageBoxRequest& request);

}  // namespace selvane::platform::sdl
