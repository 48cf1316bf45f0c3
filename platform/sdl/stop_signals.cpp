// Catching the stop signals. A handler can reach nothing but what the whole
// process shares, so the caught signal is kept in one flag of this file: the
// handler only sets it, and the event loop reads it. SDL's wait for events
// goes on through a signal, so the loop looks at the flag at least every few
// tens of milliseconds.
#include "platform/sdl/stop_signals.h"

namespace selvane::platform::sdl {

namespace {

volatile sig_atomic_t PendingSignal = 0;

void Note(int sig) { PendingSignal = sig; }

}  // namespace

void TStopSignals::Catch() {
  for (int k = 0; k < 3; ++k) {
    if (Caught_[k]) continue;
    struct sigaction current {};
    if (sigaction(Signals[k], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // The handler is used once: a second signal of the kind takes the
    // default action, for a program that does not end when asked.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    if (sigaction(Signals[k], &action, &Saved_[k]) == 0) Caught_[k] = true;
  }
}

void TStopSignals::Release() {
  for (int k = 0; k < 3; ++k) {
    if (!Caught_[k]) continue;
    sigaction(Signals[k], &Saved_[k], nullptr);
    Caught_[k] = false;
  }
}

int TStopSignals::Take() {
  const int sig = PendingSignal;
  if (sig != 0) PendingSignal = 0;
  return sig;
}

bool TStopSignals::Pending() { return PendingSignal != 0; }

}  // namespace selvane::platform::sdl
