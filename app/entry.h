// The program's entry, with the window system it runs on passed in.
#pragma once

#include "platform/backend.h"

namespace selvane {

// How the program ended.
struct TRunResult {
  // 0 when it ran to its end; 1 when no window could be opened; 2 when an
  // error could not be shown in the window (each after one line on stderr
  // saying what).
  int ExitCode = 0;
  // The signal that ended it (SIGINT, SIGTERM, SIGHUP), 0 if none: once the
  // program has ended cleanly it is to end by that signal, so that the shell
  // sees it.
  int Signal = 0;
};

// Runs the program to its end on the backend.
TRunResult RunSelvane(platform::TBackend& backend);

// What main returns: the exit code, or, for a signal, nothing at all, since
// the process ends here by raising the signal again with its default action.
int EndProcess(const TRunResult& result);

}  // namespace selvane
