// The signals that ask a program to stop (SIGINT, SIGTERM, SIGHUP), for both
// programs: the window and selvane-render. Each ends cleanly when one comes:
// the window through its close, the renderer between two pieces of work,
// with nothing half-written left. Then the program ends by the same signal,
// so that whoever started it sees the signal in its status.
//
// While the object lives the signals are held back (blocked), so that they
// come only where the program asks for them, and never in the middle of a
// system call. A descriptor tells a wait that one has come, so that a program
// sleeping in poll wakes at once instead of looking now and then.
//
// On Windows the console's Ctrl+C and Ctrl+Break are taken the same way, as
// SIGINT, and the program ends with the status Ctrl+C gives a console program
// (STATUS_CONTROL_C_EXIT).
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace selvane {

class TStopSignals {
 public:
  // What a stop signal that comes after one has been taken does.
  enum class TMore {
    // Waits like the first: the program is already ending cleanly, and
    // nothing may cut that short (the renderer removes its part file).
    Wait,
    // Ends the process at once by the signal's default action: a program
    // that does not end when asked can still be ended (the window).
    EndAtOnce,
  };

  // Holds the stop signals back, except one that was ignored when the
  // program started (as under nohup) or already held back by whoever started
  // it, which is left as it is. Threads started afterwards hold them back
  // too, so the object is made before any thread.
  explicit TStopSignals(TMore more = TMore::Wait);
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  // Takes a stop signal that has come since the last look, if any. Returns
  // whether one has come, now or before.
  bool Arrived();
  // The first stop signal that came, or 0.
  int Caught() const { return First_; }

  // A descriptor that poll finds readable while a stop signal waits to be
  // taken by Arrived, made at the first call; -1 where the system has none
  // (then a wait must come back now and then to look). Never one of the
  // standard streams' numbers, which a program started with them closed
  // would otherwise hand out.
  int WakeDescriptor();

  // Ends the process as the caught signal would have ended it (see
  // EndBySignal); 2 when none was caught.
  int EndAsCaught();

 private:
  int First_ = 0;
  int Wake_ = -1;
  [[maybe_unused]] TMore More_;
#ifndef _WIN32
  sigset_t Stops_;      // the stop signals held back here
  sigset_t SavedMask_;  // the mask before
#endif
};

// Ends the process as the stop signal sig would have ended it: by its default
// action, so the parent sees the signal in the status (on Windows, the status
// of a console program ended by Ctrl+C). What the C library holds for the
// standard streams goes out first. Returns an exit status for the caller to
// use only if that failed to end the process.
int EndBySignal(int sig);

}  // namespace selvane
