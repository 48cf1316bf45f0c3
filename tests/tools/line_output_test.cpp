// Standard output that reports every line it could not write, and stop
// signals that wait for the render to take them.
#include "tools/line_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/system_calls.h"

namespace selvane {
namespace {

// As an interactive shell starts a program: the stop signals at their default
// action, whatever the test run itself was started with (nohup, a background job).
void DefaultStopSignals() {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
}

TEST(LineOutput, LinesArriveWholeAndInOrder) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  TStopSignals signals;
  TLineOutput out(fileno(file), signals);
  std::string expected;
  for (int k = 0; k < 3000; ++k) {
    // Lines of many lengths, one longer than the whole buffer.
    const std::string line = "frame=" + std::to_string(k) + std::string(k == 1234 ? 40000 : k % 97, 'x') + "\n";
    ASSERT_TRUE(out.Add(line)) << k;
    expected += line;
  }
  ASSERT_TRUE(out.Flush());
  std::string written(expected.size() + 1, '\0');
  std::rewind(file);
  written.resize(std::fread(written.data(), 1, written.size(), file));
  EXPECT_TRUE(written == expected);
  std::fclose(file);
}

// However many lines, and wherever the last one falls in the buffer (exactly
// at its end included), a full output is reported, with its reason.
TEST(LineOutput, AFullOutputIsReportedWhateverTheCount) {
  const std::string line(63, 'x');  // with "\n", 256 lines fill the buffer exactly
  for (int count = 1; count <= 520; ++count) {
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    TStopSignals signals;
    TLineOutput out(fd, signals);
    bool written = true;
    for (int k = 0; k < count && written; ++k) written = out.Add(line + "\n");
    written = written && out.Flush();
    EXPECT_FALSE(written) << count;
    EXPECT_EQ(out.Error(), "cannot write to standard output: No space left on device") << count;
    close(fd);
  }
}

TEST(LineOutput, AStalledReaderDoesNotKeepAStoppedRenderWaiting) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Fill the pipe; its reader never reads.
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'x');
  while (write(fds[1], block.data(), block.size()) > 0) {}
  fcntl(fds[1], F_SETFL, 0);

  DefaultStopSignals();
  TStopSignals signals;
  TLineOutput out(fds[1], signals);
  ASSERT_TRUE(out.Add("frame=0\n"));
  raise(SIGTERM);  // held back: the test goes on
  EXPECT_FALSE(out.Flush());
  EXPECT_EQ(out.Error(), "");
  EXPECT_EQ(signals.Caught(), SIGTERM);
  EXPECT_FALSE(out.Add("frame=1\n"));  // given up for good
  close(fds[0]);
  close(fds[1]);
}

TEST(StopSignals, HeldBackUntilTheRenderAsks) {
  DefaultStopSignals();
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TStopSignals signals;
    EXPECT_FALSE(signals.Arrived());
    raise(sig);
    EXPECT_TRUE(signals.Arrived()) << sig;
    EXPECT_EQ(signals.Caught(), sig);
  }
}

TEST(StopSignals, ASignalIgnoredAtStartStaysIgnored) {
  DefaultStopSignals();
  signal(SIGHUP, SIG_IGN);
  {
    TStopSignals signals;
    raise(SIGHUP);
    EXPECT_FALSE(signals.Arrived());
  }
  signal(SIGHUP, SIG_DFL);
}

TEST(StopSignalsDeathTest, TheRenderEndsAsTheSignalWouldHaveEndedIt) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          DefaultStopSignals();
          TStopSignals signals;
          raise(sig);
          signals.Arrived();
          std::_Exit(signals.EndAsCaught());
        },
        ::testing::KilledBySignal(sig), "")
        << sig;
  }
}

}  // namespace
}  // namespace selvane
