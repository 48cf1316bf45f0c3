// The program's entry, with the window system it runs on passed in.
#pragma once

#include "platform/backend.h"

namespace selvane {

// Runs the program to its end on the backend and gives its exit code: 0 when
// it ran, 1 when no window could be opened (after one line on stderr saying
// so).
int RunSelvane(platform::TBackend& backend);

}  // namespace selvane
