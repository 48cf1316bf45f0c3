// The signals that ask the program to stop (SIGINT, SIGTERM, SIGHUP), caught
// so that the program ends cleanly, through its window's close, and then
// reports the signal in its exit status as shells expect. SDL's own handlers
// would turn them into a quit with no trace of which signal came.
#pragma once

#include <signal.h>

namespace selvane::platform::sdl {

class TStopSignals {
 public:
  // Catches the stop signals, except one that was ignored when the program
  // started (as under nohup), which stays ignored. A second signal of a kind
  // ends the program at once, by the signal's default action.
  void Catch();
  // The signals' handling as it was before Catch.
  void Release();
  ~TStopSignals() { Release(); }

  // The signal caught since the last call, 0 if none; each is told once.
  static int Take();
  // Whether one was caught and waits to be taken.
  static bool Pending();

 private:
  static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction Saved_[3] {};
  bool Caught_[3] = {};
};

}  // namespace selvane::platform::sdl
