// The program's entry, with the system it runs on passed in.
#pragma once

#include "platform/services.h"

namespace selvane {

// Runs the program to its end and gives its exit code: 0 when it ran, 1 when
// no window could be opened (after one line on stderr saying so).
int RunSelvane(platform::TSystemServices services);

}  // namespace selvane
