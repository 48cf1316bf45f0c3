// The POSIX and Windows forms of the stop signals. On POSIX systems they are
// blocked and taken off the pending set with sigwait when the program looks;
// on Linux a signalfd over the same set is readable exactly while one is
// pending, which is what a wait polls to wake at once. On Windows the
// console's handler runs on a thread of its own and leaves the event for the
// next look.
#include "system/stop_signals.h"

#include <cstdio>

#ifdef _WIN32
#include "system/windows_api.h"

#include <atomic>
#include <csignal>
#else
#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/signalfd.h>
#endif
#endif

namespace selvane {

#ifdef _WIN32

namespace {

// The console's Ctrl+C and Ctrl+Break, as the signal number they stand for.
// The system calls the handler on a thread of its own and gives it no context,
// so the event waits here until the program's next look. A console that has
// Ctrl+C turned off for the program (as `start /b` leaves it) never calls it.
std::atomic<int> ConsoleStop{0};

BOOL WINAPI TakeConsoleStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // closing, logging off: the system's way
  int none = 0;
  ConsoleStop.compare_exchange_strong(none, SIGINT);
  return TRUE;
}

}  // namespace

TStopSignals::TStopSignals(TMore more) : More_(more) { SetConsoleCtrlHandler(&TakeConsoleStop, TRUE); }
TStopSignals::~TStopSignals() { SetConsoleCtrlHandler(&TakeConsoleStop, FALSE); }

int TStopSignals::WakeDescriptor() { return -1; }

bool TStopSignals::Arrived() {
  if (First_ == 0) First_ = ConsoleStop.load();
  return First_ != 0;
}

int EndBySignal(int) {
  std::fflush(nullptr);
  // The status a console program ends with when Ctrl+C ends it.
  return static_cast<int>(STATUS_CONTROL_C_EXIT);
}

#else

namespace {

constexpr int StopSignalList[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

TStopSignals::TStopSignals(TMore more) : More_(more) {
  sigemptyset(&Stops_);
  sigprocmask(SIG_BLOCK, nullptr, &SavedMask_);
  for (const int sig : StopSignalList) {
    struct sigaction current {};
    // Ignored (nohup, a background job) or already held back by whoever
    // started the program: left as it is.
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        sigismember(&SavedMask_, sig) == 0)
      sigaddset(&Stops_, sig);
  }
  sigprocmask(SIG_BLOCK, &Stops_, nullptr);
}

int TStopSignals::WakeDescriptor() {
#if defined(__linux__)
  if (Wake_ >= 0) return Wake_;
  const int fd = signalfd(-1, &Stops_, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0 || fd > 2) return Wake_ = fd;
  Wake_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
#endif
  return Wake_;
}

TStopSignals::~TStopSignals() {
  if (Wake_ >= 0) close(Wake_);
  sigprocmask(SIG_SETMASK, &SavedMask_, nullptr);
}

bool TStopSignals::Arrived() {
  if (First_ != 0) return true;
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int sig : StopSignalList) {
    if (sigismember(&Stops_, sig) != 1 || sigismember(&pending, sig) != 1) continue;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    int taken = 0;
    sigwait(&one, &taken);
    First_ = sig;
    // Let through from now on, a stop signal takes its default action.
    if (More_ == TMore::EndAtOnce) sigprocmask(SIG_UNBLOCK, &Stops_, nullptr);
    return true;
  }
  return false;
}

int EndBySignal(int sig) {
  std::fflush(nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(sig, &byDefault, nullptr);
  // Sent again and let through (it may be held back still), it ends the
  // process by its default action.
  raise(sig);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  return 128 + sig;
}

#endif

int TStopSignals::EndAsCaught() { return First_ == 0 ? 2 : EndBySignal(First_); }

}  // namespace selvane
