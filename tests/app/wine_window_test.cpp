// The Windows build's window and boxes under Wine, driven as the Linux
// window is: the same fixture, the same private Xvfb with openbox, with Wine
// as the launcher. Built natively and run by the Windows build's tests
// (tests/app), which name the programs:
//
//   SELVANE_WINE              the launcher (wine)
//   SELVANE_WINDOWS_SELVANE   selvane.exe
//   SELVANE_WINDOWS_FAULTS    the program built with faults (selvane_faults.exe)
//   WINEPREFIX                a prefix made beforehand (wineboot)
//
// One X server serves the whole suite (TWineSuite). The tests of a desktop at
// 200 % set LogPixels in the prefix for the programs they start, and set it
// back to 96 after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/fault_log.h"
#include "tests/app/picture.h"
#include "tests/app/window_fixture.h"
#include "tests/app/wine_session.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {
namespace {

class WineTest : public TWineSuite<WindowTest> {
 protected:
  static void SetUpTestSuite() {
    StartSuite({"SELVANE_WINE", "SELVANE_WINDOWS_SELVANE", "SELVANE_WINDOWS_FAULTS", "WINEPREFIX"});
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JoinSuite(Session));
    // Whatever a test before left on the display is gone.
    ASSERT_TRUE(WaitUntil([&] { return Session->Windows("Selvane").empty() && Session->Windows("エラー").empty(); },
                          30s))
        << "windows of an earlier test are still up";
  }

  void TearDown() override {
    // A program a failed test left running goes; keys left down come up.
    if (App.Running()) App.Stop();
    Session->Run({"xdotool", "keyup", "Escape", "Return", "shift", "alt", "ctrl"});
    Session.reset();
  }

  // Starts a Windows program under Wine; its log, when the program is the
  // one built with faults, goes to FaultLogPath().
  void StartProgram(const std::string& program, const std::map<std::string, std::string>& faults = {}) {
    auto env = faults;
    env["SELVANE_FAULT_LOG"] = FaultLogPath();
    App = Session->Start({Given("SELVANE_WINE"), program}, "selvane", env);
  }

  void LaunchSelvane() { ASSERT_NO_FATAL_FAILURE(LaunchProgram({Given("SELVANE_WINE"), Given("SELVANE_WINDOWS_SELVANE")})); }

  void LaunchFaults(const std::map<std::string, std::string>& faults = {}) {
    auto env = faults;
    env["SELVANE_FAULT_LOG"] = FaultLogPath();
    ASSERT_NO_FATAL_FAILURE(LaunchProgram({Given("SELVANE_WINE"), Given("SELVANE_WINDOWS_FAULTS")}, true, {}, env));
  }

  // A window with the title that is not the given one, once it is shown.
  std::optional<unsigned long> WaitForOther(const std::string& title, unsigned long other = 0) const {
    std::optional<unsigned long> found;
    WaitUntil(
        [&] {
          for (unsigned long id : Session->Windows(title)) {
            if (id != other) found = id;
          }
          return found.has_value();
        },
        60s, 100ms);
    return found;
  }

  // Gives a window the keyboard and presses a key there.
  void PressIn(unsigned long window, const std::string& key) const {
    ASSERT_TRUE(Session->GiveKeyboard(window)) << "the window did not get the keyboard";
    ASSERT_EQ(Session->Run({"xdotool", "key", key}).Code, 0);
  }

  // The exit status, once the program has ended.
  void ExpectEndsWithZero(const std::string& how) {
    const auto code = App.Wait(30s);
    ASSERT_TRUE(code) << how << " did not end the program";
    EXPECT_EQ(*code, 0) << how;
  }
};

TEST_F(WineTest, TheWindowIsTitledSelvaneCentredAndFixedWithA400By400ClientArea) {
  ASSERT_NO_FATAL_FAILURE(LaunchSelvane());
  TXSession::TGeometry g = Session->Geometry(Window);
  EXPECT_EQ(g.Width, 400);
  EXPECT_EQ(g.Height, 400);
  // Centred on the 1280 x 1024 screen as the user sees it, frame included,
  // once the window manager has framed it.
  std::optional<TXSession::TFrame> frame;
  const bool centred = WaitUntil(
      [&] {
        frame = Session->FrameExtents(Window);
        g = Session->Geometry(Window);
        if (!frame || frame->Top == 0) return false;
        const int width = frame->Left + g.Width + frame->Right;
        const int height = frame->Top + g.Height + frame->Bottom;
        return std::abs(2 * (g.X - frame->Left) + width - ScreenWidth) <= 2 &&
               std::abs(2 * (g.Y - frame->Top) + height - ScreenHeight) <= 2;
      },
      20s);
  EXPECT_TRUE(centred) << "client area at " << g.X << "," << g.Y
                       << (frame ? " in a frame" : ", never framed by the window manager");
  const TRun hints = Session->Run({"xprop", "-id", std::to_string(Window), "WM_NORMAL_HINTS"});
  EXPECT_NE(hints.Out.find("minimum size: 400 by 400"), std::string::npos) << hints.Out;
  EXPECT_NE(hints.Out.find("maximum size: 400 by 400"), std::string::npos) << hints.Out;
}

TEST_F(WineTest, TheWindowShowsTheAnimation) {
  ASSERT_NO_FATAL_FAILURE(LaunchSelvane());
  ASSERT_TRUE(WaitForGalaxy(30s)) << "core pixels " << Examine(Client()).CoreCells << ", lit outside the disc "
                                  << Examine(Client()).LitOutsideDisc;
  const TImage first = Client();
  EXPECT_TRUE(WaitUntil(
      [&] { return ChangedPixels(Client(), first) >= 50; },
      20s, 200ms))
      << "the picture stood still";
}

// Each key is logged as it reaches the window, and each frame: once a frame
// has followed the last key, all of them were handled without ending it.
TEST_F(WineTest, KeysOtherThanEscDoNothingAndEscEndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(LaunchFaults());
  ASSERT_TRUE(WaitForGalaxy(30s));
  const std::vector<std::string> keys = {"a", "space", "Return", "F5", "shift+a", "ctrl+Return"};
  for (const std::string& key : keys) ASSERT_NO_FATAL_FAILURE(PressIn(Window, key));
  // (Shift, Ctrl and Alt go down as keys of their own, so there may be more.)
  ASSERT_TRUE(WaitUntil([&] { return KeysHandled(FaultLogText(), keys.size()); }, 30s))
      << "the keys did not all reach the program: " << ReadFaultLog(FaultLogText()).Keys.size() << " of at least "
      << keys.size();
  ASSERT_TRUE(App.Running()) << "a key other than Esc ended the program";
  ASSERT_NO_FATAL_FAILURE(PressIn(Window, "Escape"));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Esc"));
}

struct TWineEnding {
  const char* Name;
  const char* Key;  // nothing: the close box, as the window manager asks
};

void PrintTo(const TWineEnding& ending, std::ostream* out) { *out << ending.Name; }

class WineEndingTest : public WineTest, public ::testing::WithParamInterface<TWineEnding> {};

TEST_P(WineEndingTest, EndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(LaunchSelvane());
  ASSERT_TRUE(WaitForGalaxy(30s));
  if (GetParam().Key) {
    ASSERT_NO_FATAL_FAILURE(PressIn(Window, GetParam().Key));
  } else {
    ASSERT_EQ(Session->Run({"wmctrl", "-i", "-c", std::to_string(Window)}).Code, 0);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero(GetParam().Name));
}

INSTANTIATE_TEST_SUITE_P(Ways, WineEndingTest,
                         ::testing::Values(TWineEnding{"ShiftEscape", "shift+Escape"},
                                           TWineEnding{"AltF4", "alt+F4"}, TWineEnding{"CloseBox", nullptr}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The system's box, read while it was up by the program built with faults.
TEST_F(WineTest, ARefusedTimerResolutionShowsTheErrorBoxAloneAndEnterEndsWithZero) {
  StartProgram(Given("SELVANE_WINDOWS_FAULTS"), {{"SELVANE_FAULT_RESOLUTION", "1"}});
  const auto box = WaitForOther("エラー");
  ASSERT_TRUE(box) << "no box titled エラー; stderr: " << Session->ReadFile("selvane.err");
  ASSERT_TRUE(WaitUntil([&] { return !ReadFaultLog(FaultLogText()).Boxes.empty(); }, 20s)) << "the box was not read";
  EXPECT_EQ(ReadFaultLog(FaultLogText()).Boxes.front(),
            "caption=エラー text=timeBeginPeriodでエラー発生 button=OK icon=error");
  EXPECT_TRUE(Session->Windows("Selvane").empty()) << "the main window is on the screen";
  ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Enter"));
  const TFaultLog log = ReadFaultLog(FaultLogText());
  EXPECT_TRUE(log.Readings.empty()) << "the clock was read: " << log.Readings.size() << " times";
  EXPECT_EQ(log.Dismissals.size(), 1u);
}

// Behind the box of a failed fill the frames go on; once it is dismissed the
// clock stands still and the window shows exactly the frame of the
// program's readings.
TEST_F(WineTest, AFailingFillShowsTheErrorReportTheAnimationGoesOnAndThenShowsTheFrame) {
  ASSERT_NO_FATAL_FAILURE(LaunchFaults({{"SELVANE_FAULT_FILL_AT_MS", "1500"}}));
  const auto box = WaitForOther("Selvane", Window);
  ASSERT_TRUE(box) << "no box came for the failed fill; stderr: " << Session->ReadFile("selvane.err");
  ASSERT_TRUE(WaitUntil([&] { return !ReadFaultLog(FaultLogText()).Boxes.empty(); }, 20s)) << "the box was not read";
  EXPECT_EQ(ReadFaultLog(FaultLogText()).Boxes.front(),
            "caption=Selvane text=ウィンドウに描画できません (テストによる障害) button=OK icon=error");

  const std::size_t before = ReadFaultLog(FaultLogText()).Readings.size();
  std::size_t during = before;
  EXPECT_TRUE(WaitUntil(
      [&] {
        during = ReadFaultLog(FaultLogText()).Readings.size();
        return during >= before + 20;
      },
      30s))
      << "the animation stood still behind the box: " << during - before << " frames";
  ASSERT_EQ(Session->Windows("Selvane").size(), 2u) << "the box went away by itself";

  ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
  ASSERT_TRUE(WaitUntil([&] { return Session->Windows("Selvane").size() == 1; }, 20s)) << "Enter left the box up";
  // Frames go on after it, on a clock that stands still: the picture settles.
  const std::size_t dismissed = ReadFaultLog(FaultLogText()).Readings.size();
  ASSERT_TRUE(WaitUntil([&] { return ReadFaultLog(FaultLogText()).Readings.size() >= dismissed + 5; }, 20s))
      << "no frame came after the box";
  TImage shown;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const TImage first = Client();
        const std::size_t frames = ReadFaultLog(FaultLogText()).Readings.size();
        if (!WaitUntil([&] { return ReadFaultLog(FaultLogText()).Readings.size() >= frames + 3; }, 10s)) return false;
        shown = Client();
        return !shown.Pixels.empty() && shown.Pixels == first.Pixels && ShowsTheGalaxy(Examine(shown));
      },
      30s))
      << "the window did not settle on a picture of the galaxy";

  ASSERT_NO_FATAL_FAILURE(PressIn(Window, "Escape"));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Esc"));
  const TFaultLog log = ReadFaultLog(FaultLogText());
  ASSERT_GE(log.FailedReading, 1) << "no fill failed";
  EXPECT_EQ(log.Dismissals.size(), 1u) << "one box, asked for once";
  EXPECT_EQ(log.Boxes.size(), 1u);
  const TDifference difference = CompareWithFrame(shown, ReplayedFrame(log));
  EXPECT_EQ(difference.Pixels, 0) << "pixels differ from the frame of the program's readings, the first at "
                                  << difference.First;
}

// The desktop at 200 %: LogPixels 192, as Windows keeps the scale the user
// sets (and Wine reads it), for the programs started after it is set. The
// program declares itself aware of each monitor's scale, so its window's
// client area is 800 x 800 real pixels, each pixel of the picture a 2 x 2
// block.
class WineScaledTest : public WineTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WineTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(SetLogPixels(192));
    // The window is centred by the frame Windows draws at 200 %. Under Wine
    // the frame on the screen is the window manager's, whose title bar does
    // not grow with the desktop's scale as Windows' does: the client area
    // stands centred across, and lower by half what Windows' title bar and
    // borders are taller (17 pixels with Wine 8), no more than the window
    // manager's title bar again.
    TitleBarSlack = 24;
  }

  void TearDown() override {
    // Back to 100 % for the tests that follow, whatever became of this one.
    if (Session) SetLogPixels(96);
    WineTest::TearDown();
  }

  void SetLogPixels(int dpi) const {
    const TRun set = Session->Run({Given("SELVANE_WINE"), "reg.exe", "add", "HKCU\\Control Panel\\Desktop", "/v",
                                   "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"});
    ASSERT_EQ(set.Code, 0) << set.Out << set.Err;
  }

  // The client area's size once it is that (the window manager may still be
  // applying it).
  ::testing::AssertionResult ClientSize(int width, int height) const {
    TXSession::TGeometry g;
    if (WaitUntil(
            [&] {
              g = Session->Geometry(Window);
              return g.Width == width && g.Height == height;
            },
            30s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the client area is " << g.Width << " by " << g.Height;
  }

  // The galaxy's core in the middle of a client area of scale k.
  bool ShowsTheCoreAt(int scale) const {
    const auto g = Session->Geometry(Window);
    const TImage middle = Session->Grab(g.X + scale * 197, g.Y + scale * 197, scale * 7, scale * 7);
    int core = 0;
    for (const TPixel p : middle.Pixels) core += p == CoreColour;
    return core >= 40 * scale * scale;
  }
};

TEST_F(WineScaledTest, TheWindowIs800By800CentredAndFixedAndShowsTheGalaxyInWholeBlocks) {
  ASSERT_NO_FATAL_FAILURE(LaunchSelvane());
  EXPECT_TRUE(ClientSize(800, 800));
  const TRun hints = Session->Run({"xprop", "-id", std::to_string(Window), "WM_NORMAL_HINTS"});
  EXPECT_NE(hints.Out.find("minimum size: 800 by 800"), std::string::npos) << hints.Out;
  EXPECT_NE(hints.Out.find("maximum size: 800 by 800"), std::string::npos) << hints.Out;
  EXPECT_TRUE(WaitUntil([&] { return ShowsTheCoreAt(2); }, 30s, 200ms)) << "no core of 2 x 2 blocks in the middle";
  ASSERT_NO_FATAL_FAILURE(PressIn(Window, "Escape"));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Esc"));
}

// The error report of a failed fill is the system's box, at the desktop's
// scale; behind it the animation goes on, and once it is dismissed the clock
// stands still and the window shows exactly the frame of the program's
// readings, each pixel a 2 x 2 block.
TEST_F(WineScaledTest, AfterTheBoxOfAFailedFillTheWindowShowsTheExactFrameInWholeBlocks) {
  ASSERT_NO_FATAL_FAILURE(LaunchFaults({{"SELVANE_FAULT_FILL_AT_MS", "1500"}}));
  ASSERT_TRUE(ClientSize(800, 800));
  const auto box = WaitForOther("Selvane", Window);
  ASSERT_TRUE(box) << "no box came for the failed fill; stderr: " << Session->ReadFile("selvane.err");
  ASSERT_TRUE(WaitUntil([&] { return !ReadFaultLog(FaultLogText()).Boxes.empty(); }, 20s)) << "the box was not read";
  EXPECT_EQ(ReadFaultLog(FaultLogText()).Boxes.front(),
            "caption=Selvane text=ウィンドウに描画できません (テストによる障害) button=OK icon=error");
  ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
  ASSERT_TRUE(WaitUntil([&] { return Session->Windows("Selvane").size() == 1; }, 20s)) << "Enter left the box up";

  const auto g = Session->Geometry(Window);
  TImage shown;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const TImage first = Session->Grab(g.X, g.Y, 800, 800);
        const std::size_t frames = ReadFaultLog(FaultLogText()).Readings.size();
        if (!WaitUntil([&] { return ReadFaultLog(FaultLogText()).Readings.size() >= frames + 3; }, 10s)) return false;
        shown = Session->Grab(g.X, g.Y, 800, 800);
        return !shown.Pixels.empty() && shown.Pixels == first.Pixels;
      },
      30s))
      << "the window did not settle on a picture";
  ASSERT_NO_FATAL_FAILURE(PressIn(Window, "Escape"));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Esc"));
  const TFaultLog log = ReadFaultLog(FaultLogText());
  ASSERT_GE(log.FailedReading, 1) << "no fill failed";
  const TDifference difference = CompareWithFrame(shown, ReplayedFrame(log), 2);
  EXPECT_EQ(difference.Pixels, 0) << "pixels differ from the frame of the program's readings in 2 x 2 blocks, the "
                                     "first at "
                                  << difference.First;
}

// The box is the system's, which draws it at the desktop's scale: at 200 %
// about twice as wide as at 100 % (its text, icon and button), and taller
// by the same growth of each of its parts less the margins the system keeps.
TEST_F(WineScaledTest, TheSystemsBoxIsDrawnAtTheDesktopsScale) {
  TXSession::TGeometry sizes[2];
  for (const int dpi : {96, 192}) {
    ASSERT_NO_FATAL_FAILURE(SetLogPixels(dpi));
    StartProgram(Given("SELVANE_WINDOWS_FAULTS"), {{"SELVANE_FAULT_RESOLUTION", "1"}});
    const auto box = WaitForOther("エラー");
    ASSERT_TRUE(box) << "no box titled エラー at " << dpi << " dpi; stderr: " << Session->ReadFile("selvane.err");
    ASSERT_TRUE(WaitUntil([&] { return !ReadFaultLog(FaultLogText()).Boxes.empty(); }, 20s)) << "the box was not read";
    sizes[dpi / 192] = Session->Geometry(*box);
    ASSERT_NO_FATAL_FAILURE(PressIn(*box, "Return"));
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Enter"));
  }
  const TXSession::TGeometry& one = sizes[0];
  const TXSession::TGeometry& two = sizes[1];
  EXPECT_GE(two.Width, one.Width * 18 / 10) << one.Width << " by " << one.Height << ", then " << two.Width << " by "
                                            << two.Height;
  EXPECT_LE(two.Width, one.Width * 22 / 10) << one.Width << " by " << one.Height << ", then " << two.Width << " by "
                                            << two.Height;
  EXPECT_GE(two.Height, one.Height * 15 / 10) << one.Width << " by " << one.Height << ", then " << two.Width
                                              << " by " << two.Height;
}

// Moved to a monitor at 100 % (the system's WM_DPICHANGED), the window takes
// the size of that scale and draws the picture again, pixel for pixel. (The
// move is told to a program that Wine keeps at 200 %, whose frame Wine
// still draws at that scale: the program sizes its window twice to get its
// client area, and the window manager may answer the first last, so the
// size is read off the program, and the picture off the screen.)
TEST_F(WineScaledTest, MovedToAMonitorAt100PercentTheWindowTakesItsSizeAndDrawsAgain) {
  ASSERT_NO_FATAL_FAILURE(LaunchFaults({{"SELVANE_FAULT_DPI_CHANGE", "96"}}));
  ASSERT_TRUE(ClientSize(800, 800));
  ASSERT_TRUE(WaitUntil([&] { return FaultLogText().find("moved dpi=96") != std::string::npos; }, 30s))
      << "the window was not told of the move";
  EXPECT_NE(FaultLogText().find("moved dpi=96 client=400x400"), std::string::npos) << FaultLogText();
  EXPECT_TRUE(WaitForGalaxy(30s)) << "core pixels " << Examine(Client()).CoreCells << ", lit outside the disc "
                                  << Examine(Client()).LitOutsideDisc;
  ASSERT_NO_FATAL_FAILURE(PressIn(Window, "Escape"));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Esc"));
}

}  // namespace
}  // namespace selvane::e2e
