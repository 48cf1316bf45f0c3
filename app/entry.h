// The program's entry, with the window system it runs on passed in.
#pragma once

#include <string_view>

#include "app/options.h"
#include "platform/backend.h"

namespace selvane {

// The text of the screen saver's settings box: there are none.
inline constexpr std::string_view NoSettingsText = "Selvane には設定できる項目はありません。";

// How the program ended.
struct TRunResult {
  // 0 when it ran to its end; 1 when no window could be opened, or, shown
  // in a window it was given, when it ended on an error that would have
  // asked to be answered in a box (the timer resolution refused); 2 when an
  // error could not be shown in the window, or the window system has no
  // window of the kind asked for (each after one line on stderr saying
  // what).
  int ExitCode = 0;
  // The signal that ended it (SIGINT, SIGTERM, SIGHUP), 0 if none: once the
  // program has ended cleanly it is to end by that signal, so that the shell
  // sees it.
  int Signal = 0;
};

// Runs the program to its end on the backend, shown as asked: in its own
// window, in a window it is given, over the whole screen, or (for the
// screen saver's settings) as a box saying there are none.
TRunResult RunSelvane(platform::TBackend& backend, const TShowOptions& show = {});

// What main returns: the exit code, or, for a signal, nothing at all, since
// the process ends here by raising the signal again with its default action.
int EndProcess(const TRunResult& result);

// The end of main for either program: arguments refused, one line on
// standard error and status 2; otherwise the run on this system's window
// system, ended as EndProcess says.
int RunOnSystem(const TParsedOptions& parsed);

}  // namespace selvane
