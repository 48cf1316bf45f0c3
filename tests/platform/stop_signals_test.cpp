// The stop signals both programs take (system/stop_signals.h): held back
// until the program looks, a descriptor that wakes a poll while one waits,
// and, for the window, a second one that ends the process at once.
#include "system/stop_signals.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace selvane {
namespace {

#ifndef _WIN32

// As an interactive shell starts a program: the stop signals at their
// default action.
void DefaultStopSignals() {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
}

bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) == 1;
}

#if defined(__linux__)
// (Elsewhere there is no descriptor, and a wait looks now and then instead.)
TEST(StopSignalsTest, TheWakeDescriptorIsReadableExactlyWhileOneWaits) {
  DefaultStopSignals();
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TStopSignals signals;
    const int wake = signals.WakeDescriptor();
    ASSERT_GT(wake, 2) << "no descriptor, or one of a standard stream's numbers";
    EXPECT_FALSE(Readable(wake));
    raise(sig);
    EXPECT_TRUE(Readable(wake)) << sig;
    EXPECT_TRUE(signals.Arrived());
    EXPECT_EQ(signals.Caught(), sig);
    EXPECT_FALSE(Readable(wake)) << "still readable once taken";
  }
}

// A program started with its standard streams closed would have the
// descriptor take their numbers, and write its output into it.
TEST(StopSignalsDeathTest, TheWakeDescriptorIsNoStandardStreamsNumberWhenThoseAreClosed) {
  EXPECT_EXIT(
      {
        close(0);
        close(1);
        TStopSignals signals;
        std::_Exit(signals.WakeDescriptor() > 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

TEST(StopSignalsDeathTest, OnceOneIsTakenASecondEndsTheWindowAtOnce) {
  EXPECT_EXIT(
      {
        DefaultStopSignals();
        TStopSignals signals(TStopSignals::TMore::EndAtOnce);
        raise(SIGTERM);
        if (!signals.Arrived()) std::_Exit(10);
        raise(SIGINT);
        std::_Exit(11);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

TEST(StopSignalsDeathTest, TheProgramEndsByTheSignalThatCame) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          DefaultStopSignals();
          TStopSignals signals(TStopSignals::TMore::EndAtOnce);
          raise(sig);
          signals.Arrived();
          std::_Exit(signals.EndAsCaught());
        },
        ::testing::KilledBySignal(sig), "")
        << sig;
  }
}

#endif

TEST(StopSignalsTest, WithoutASignalTheProgramEndsWithTwo) {
  TStopSignals signals;
  EXPECT_FALSE(signals.Arrived());
  EXPECT_EQ(signals.Caught(), 0);
  EXPECT_EQ(signals.EndAsCaught(), 2);
}

}  // namespace
}  // namespace selvane
