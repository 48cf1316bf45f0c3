// The toolkit's message box as a user meets it: the real program (built with
// the faults a test asks for, see selvane_faults.cpp) on a private Xvfb
// display with openbox. The box is centred on the screen, shows the red error
// icon and dark text on its light background, and Enter dismisses it; the
// start-up box ends the program with exit code 0 afterwards, or by a stop
// signal that comes while it is up; behind the box of a fill that failed
// mid-run the animation goes on, and afterwards the window shows exactly the
// frame that the scene makes from the same clock readings.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/fault_log.h"
#include "tests/e2e/picture.h"
#include "tests/e2e/x_session.h"

namespace selvane::e2e {
namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;

bool IsRed(TPixel p) { return (p >> 16 & 0xFF) >= 150 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90; }
bool IsDark(TPixel p) { return (p >> 16 & 0xFF) < 80 && (p >> 8 & 0xFF) < 80 && (p & 0xFF) < 80; }
bool IsLight(TPixel p) { return (p >> 16 & 0xFF) >= 220 && (p >> 8 & 0xFF) >= 220 && (p & 0xFF) >= 220; }

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { Session = std::make_unique<TXSession>(true); }

  void TearDown() override {
    App.Stop();
    Session.reset();
  }

  void Start(const std::map<std::string, std::string>& faults) {
    auto env = Session->Env();
    for (const auto& [name, value] : faults) env[name] = value;
    App = TProcess::Start({SELVANE_FAULTS_BINARY}, env, Session->Dir() + "/selvane.out",
                          Session->Dir() + "/selvane.err");
  }

  std::string Stderr() const { return Session->ReadFile("selvane.err"); }

  // The box: the window with the title that is not the main window, once
  // the window manager has framed it and it stands where the program asks,
  // centred on the screen (ExpectAProperBox says where it stands if it
  // never does).
  std::optional<unsigned long> WaitForBox(const std::string& title, unsigned long other = 0) const {
    std::optional<unsigned long> box;
    WaitUntil(
        [&] {
          for (unsigned long id : Session->Windows(title)) {
            if (id != other) box = id;
          }
          return box.has_value();
        },
        30s, 100ms);
    if (box) WaitUntil([&] { return Session->Centred(*box, true); }, 30s);
    return box;
  }

  // The box is centred on the screen within 2 px, frame and title bar
  // included, and shows the red icon and dark text on a light background.
  void ExpectAProperBox(unsigned long box) const {
    const auto frame = Session->FrameExtents(box);
    ASSERT_TRUE(frame) << "the window manager put no frame around the box";
    const auto g = Session->Geometry(box);
    const int width = frame->Left + g.Width + frame->Right;
    const int height = frame->Top + g.Height + frame->Bottom;
    EXPECT_LE(std::abs(2 * (g.X - frame->Left) + width - ScreenWidth), 2 * 2)
        << "client area at " << g.X << "," << g.Y << ", " << g.Width << " by " << g.Height;
    EXPECT_LE(std::abs(2 * (g.Y - frame->Top) + height - ScreenHeight), 2 * 2)
        << "client area at " << g.X << "," << g.Y << ", " << g.Width << " by " << g.Height;

    const TImage shot = Session->Grab(g.X, g.Y, g.Width, g.Height);
    ASSERT_EQ(shot.Width, g.Width) << "the box could not be read off the screen";
    int red = 0, dark = 0, light = 0;
    for (const TPixel p : shot.Pixels) red += IsRed(p), dark += IsDark(p), light += IsLight(p);
    EXPECT_GE(red, 300) << "no error icon";
    EXPECT_GE(dark, 60) << "no text";
    EXPECT_GE(light, static_cast<int>(shot.Pixels.size()) / 2) << "no light background";
  }

  // Gives the box the keyboard and presses a key there.
  void PressIn(unsigned long window, const std::string& key) const {
    ASSERT_TRUE(Session->GiveKeyboard(window)) << "the window did not get the keyboard";
    ASSERT_EQ(Session->Run({"xdotool", "key", key}).Code, 0);
  }

  std::unique_ptr<TXSession> Session;
  TProcess App;
};

TEST_F(DialogTest, TheStartUpBoxIsCentredShowsIconAndTextAndEnterEndsTheProgramWithZero) {
  Start({{"SELVANE_FAULT_RESOLUTION", "1"}});
  const auto box = WaitForBox("エラー");
  ASSERT_TRUE(box) << "no box titled エラー appeared; stderr: " << Stderr();
  ASSERT_NO_FATAL_FAILURE(ExpectAProperBox(*box));
  // The program's window never appears.
  EXPECT_TRUE(Session->Windows("Selvane").empty());

  ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "Enter did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(App.TermSignal(), 0);
  EXPECT_EQ(Stderr(), "");
}

TEST_F(DialogTest, AStopSignalWhileTheBoxIsUpEndsTheProgramBySignal) {
  Start({{"SELVANE_FAULT_RESOLUTION", "1"}});
  ASSERT_TRUE(WaitForBox("エラー")) << Stderr();
  App.Signal(SIGTERM);
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "the signal did not end the program";
  EXPECT_EQ(App.TermSignal(), SIGTERM);
  EXPECT_TRUE(Session->Windows("エラー").empty());
}

// The last count of the hand-overs of the window's picture to the display
// that the preloaded frame counter wrote, from its lines
// "<ms> <hand-overs> <frames>".
long long UpdatesSoFar(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  long long last = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long long ms = 0, handOvers = 0;
    if (fields >> ms >> handOvers) last = handOvers;
  }
  return last;
}

TEST_F(DialogTest, BehindTheBoxOfAFailedFillTheAnimationGoesOnAndAfterItTheWindowShowsTheFrame) {
  const std::string counts = Session->Dir() + "/updates";
  const std::string faultLog = Session->Dir() + "/faults";
  Start({{"SELVANE_FAULT_FILL_AT_MS", "1500"},
         {"SELVANE_FAULT_LOG", faultLog},
         {"LD_PRELOAD", SELVANE_FRAME_COUNTER},
         {"SELVANE_FRAME_COUNT_FILE", counts}});
  const auto main = Session->WaitForWindow("Selvane", 30s);
  ASSERT_TRUE(main) << Stderr();
  const auto box = WaitForBox("Selvane", *main);
  ASSERT_TRUE(box) << "no box came for the failed fill; stderr: " << Stderr();
  ASSERT_NO_FATAL_FAILURE(ExpectAProperBox(*box));

  // Frames keep reaching the window while the box is up.
  const long long before = UpdatesSoFar(Session->ReadFile("updates"));
  long long during = before;
  EXPECT_TRUE(WaitUntil(
      [&] {
        during = UpdatesSoFar(Session->ReadFile("updates"));
        return during - before >= 20;
      },
      20s, 100ms))
      << "the animation stood still behind the box: " << during - before << " pictures";
  ASSERT_FALSE(Session->Windows("Selvane").size() < 2) << "the box went away by itself";

  ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
  ASSERT_TRUE(WaitUntil([&] { return Session->Windows("Selvane").size() == 1; }, 10s)) << "Enter left the box up";

  // From the dismissal on the program's clock stands still, so the frame of
  // its readings so far is the one the window comes to show, and keeps.
  const auto g = Session->Geometry(*main);
  TImage shown;
  TDifference difference;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const TFaultLog log = ReadFaultLog(Session->ReadFile("faults"));
        if (log.Dismissals.empty()) return false;
        shown = Session->Grab(g.X, g.Y, 400, 400);
        if (shown.Pixels.empty()) return false;
        difference = CompareWithFrame(shown, ReplayedFrame(log));
        return difference.Pixels == 0;
      },
      30s, 100ms))
      << "the window did not come to show the frame of the program's readings: " << difference.Pixels
      << " pixels differ, the first at " << difference.First;
  EXPECT_TRUE(ShowsTheGalaxy(Examine(shown)));

  ASSERT_NO_FATAL_FAILURE(PressIn(*main, "Escape"));
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "Esc did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Stderr(), "");

  // Every reading the program took, to its end, makes that same frame.
  const TFaultLog log = ReadFaultLog(Session->ReadFile("faults"));
  ASSERT_GE(log.FailedReading, 1) << "no fill failed";
  ASSERT_FALSE(log.Dismissals.empty());
  difference = CompareWithFrame(shown, ReplayedFrame(log));
  EXPECT_EQ(difference.Pixels, 0) << "pixels differ from the frame of all the program's readings, the first at "
                                  << difference.First;
}

}  // namespace
}  // namespace selvane::e2e
