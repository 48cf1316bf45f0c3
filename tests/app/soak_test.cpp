// A minute of the real selvane on a private Xvfb display with openbox, used
// as a person might leave it running: minimised and restored, taken off the
// screen and put back, covered by another program's window and uncovered,
// over and over. Each time the whole picture comes back, its resident memory
// stays where it was after the first seconds, and SIGTERM ends it cleanly
// and then by the signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/picture.h"
#include "tests/app/proc_status.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {
namespace {

using TClock = std::chrono::steady_clock;

// Resident memory may move by a few pages as the X library's buffers and the
// allocator's free lists settle; anything that grows with frames or with
// repaints would pass this within the minute.
constexpr long RssMarginKb = 1024;
constexpr auto Warming = 5s;      // before the memory taken as the level
constexpr auto Exercise = 50s;    // of minimising, unmapping and covering
constexpr auto Duration = 58s;    // until SIGTERM

struct TSample {
  double Seconds;
  long Kb;
};

class SoakTest : public ::testing::Test {
 public:
  void SetUp() override {
    Session = std::make_unique<TXSession>(true);
    App = Session->Start({SELVANE_BINARY}, "selvane");
    Started = TClock::now();
    const auto window = Session->WaitForWindow("Selvane", 30s);
    ASSERT_TRUE(window) << "no window titled Selvane appeared; stderr: " << Stderr();
    Window = *window;
  }

  void TearDown() override {
    App.Stop();
    Session.reset();
  }

  std::string Id() const { return std::to_string(Window); }
  std::string Stderr() const { return Session->ReadFile("selvane.err"); }
  double SecondsSinceStart() const { return std::chrono::duration<double>(TClock::now() - Started).count(); }

  TImage Client() const {
    const auto g = Session->Geometry(Window);
    return Session->Grab(g.X, g.Y, 400, 400);
  }

  // The core at the centre, stars in the field and nothing of a cover.
  bool WholePictureBack(TDuration limit = 5s) const {
    return WaitUntil(
        [&] {
          const TPictureFacts facts = Examine(Client());
          return ShowsTheGalaxy(facts) && facts.WhiteCells < 200;
        },
        limit, 100ms);
  }

  void Sample() {
    const auto kb = StatusKilobytes(App.Pid(), "VmRSS");
    if (kb) Samples.push_back({SecondsSinceStart(), *kb});
  }

  void MinimiseAndRestore() {
    ASSERT_EQ(Session->Run({"xdotool", "windowminimize", Id()}).Code, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Session->Viewable(Window); }, 10s)) << "the window was not minimised";
    // Asked again until it holds: a window manager may pass over a request
    // that comes while it is busy.
    ASSERT_TRUE(WaitUntil(
        [&] {
          if (Session->Viewable(Window)) return true;
          Session->Run({"xdotool", "windowactivate", Id()});
          return false;
        },
        10s, 200ms))
        << "the window was not restored";
  }

  void UnmapAndMap() {
    ASSERT_EQ(Session->Run({"xdotool", "windowunmap", Id()}).Code, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Session->Viewable(Window); }, 10s)) << "the window was not unmapped";
    ASSERT_EQ(Session->Run({"xdotool", "windowmap", Id()}).Code, 0);
    ASSERT_TRUE(WaitUntil([&] { return Session->Viewable(Window); }, 10s)) << "the window was not mapped again";
  }

  void CoverAndUncover() {
    const auto g = Session->Geometry(Window);
    const unsigned long cover = Session->Cover(g.X - 20, g.Y - 20, 440, 440);
    const bool covered = WaitUntil([&] { return Examine(Client()).WhiteCells >= 400 * 400 - 10; }, 5s);
    Session->RemoveCover(cover);
    ASSERT_TRUE(covered) << "the cover did not cover the window";
  }

  std::unique_ptr<TXSession> Session;
  TProcess App;
  unsigned long Window = 0;
  TClock::time_point Started;
  std::vector<TSample> Samples;
};

TEST_F(SoakTest, AMinuteOfHidingAndCoveringKeepsMemoryFlatAndEveryPictureComesBack) {
  ASSERT_TRUE(WholePictureBack(10s)) << "the galaxy never showed";
  Sample();
  ASSERT_FALSE(Samples.empty()) << "no resident memory to read; stderr: " << Stderr();

  struct TDisturbance {
    const char* Name;
    void (SoakTest::*Do)();
  };
  const TDisturbance disturbances[] = {{"minimise and restore", &SoakTest::MinimiseAndRestore},
                                       {"unmap and map", &SoakTest::UnmapAndMap},
                                       {"cover and uncover", &SoakTest::CoverAndUncover}};
  std::optional<TSample> level;
  int rounds = 0;
  for (int k = 0; TClock::now() - Started < Exercise; ++k) {
    const TDisturbance& d = disturbances[k % 3];
    SCOPED_TRACE(std::string(d.Name) + ", round " + std::to_string(k / 3 + 1));
    ASSERT_NO_FATAL_FAILURE((this->*d.Do)());
    ASSERT_TRUE(WholePictureBack()) << "the picture did not come back";
    ASSERT_TRUE(App.Running()) << Stderr();
    if (k % 3 == 2) ++rounds;
    // The level is taken once every kind of disturbance has been met at
    // least once and the first seconds are over.
    if (!level && rounds > 0 && TClock::now() - Started >= Warming) {
      Sample();
      level = Samples.back();
    } else if (Samples.back().Seconds + 3 <= SecondsSinceStart()) {
      Sample();
    }
    std::this_thread::sleep_for(500ms);
  }
  // The rest of the minute undisturbed, sampled every few seconds.
  while (TClock::now() - Started < Duration) {
    Sample();
    std::this_thread::sleep_for(3s);
  }
  ASSERT_TRUE(App.Running()) << Stderr();
  EXPECT_TRUE(WholePictureBack(1s));
  Sample();

  // It ends cleanly, then by the signal, as shells expect.
  App.Signal(SIGTERM);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "SIGTERM did not end the program";
  EXPECT_EQ(App.TermSignal(), SIGTERM) << "exit status " << *code << "; " << Stderr();

  ASSERT_TRUE(level) << "too little time to take the memory's level";
  std::ostringstream trace;
  long highest = 0;
  for (const TSample& s : Samples) {
    trace << " " << static_cast<int>(s.Seconds) << "s:" << s.Kb;
    if (s.Seconds >= level->Seconds && s.Kb > highest) highest = s.Kb;
  }
  std::cout << "resident memory in kB at seconds since start:" << trace.str() << "\n"
            << "rounds of disturbances: " << rounds << "\n";
  RecordProperty("RssFirstKb", static_cast<int>(Samples.front().Kb));
  RecordProperty("RssLevelKb", static_cast<int>(level->Kb));
  RecordProperty("RssLastKb", static_cast<int>(Samples.back().Kb));
  EXPECT_LE(highest, level->Kb + RssMarginKb) << "resident memory grew:" << trace.str();
  EXPECT_LE(Samples.back().Kb, level->Kb + RssMarginKb) << "resident memory grew:" << trace.str();
}

}  // namespace
}  // namespace selvane::e2e
