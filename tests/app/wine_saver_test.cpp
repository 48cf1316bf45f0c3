// selvane.scr, the Windows screen saver, under Wine on a private Xvfb with
// openbox, with the arguments Windows gives a screen saver: /s over the whole
// screen (the picture scaled by whole blocks and centred, ended by a key, a
// click or a move of the pointer, not by the first mouse message), /p in a
// window of another program (saver_parent.cpp, which makes it and reports
// what it sees), /c and no argument (the box saying there is nothing to
// set). Built natively and run by the Windows build's tests (tests/app),
// which name the programs:
//
// Wine 8 does not bring a child window's drawing to the screen when the
// window it is in belongs to another process: that process's DC for the
// child has no X drawable at all (Wine's x11drv sets drawable 0, and every
// fill ends in a BadDrawable error), so the preview's pixels exist nowhere,
// not on the screen nor in any DC the window's owner could read. The
// preview is checked where it stands and when it ends, through the window
// system, and by what it asks GDI to draw: every fill of the program built
// with faults, logged, makes exactly the fitted picture of the frame of its
// readings once its clock stands still.
//
//   SELVANE_WINE                  the launcher (wine)
//   SELVANE_WINDOWS_SCR           selvane.scr
//   SELVANE_WINDOWS_FAULTS        the program built with faults, which takes
//                                 the same arguments
//   SELVANE_WINDOWS_SAVER_PARENT  saver_parent.exe
//   WINEPREFIX                    a prefix made beforehand (wineboot)
//
// One X server serves the whole suite, as Wine's desktop belongs to the
// display it first met.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/fault_log.h"
#include "tests/app/fitted_picture.h"
#include "tests/app/held_frame.h"
#include "tests/app/picture.h"
#include "tests/app/wine_session.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {
namespace {

constexpr int ScreenW = 1280;
constexpr int ScreenH = 1024;
// The picture at scale 2 on that screen.
constexpr int PictureLeft = 240;
constexpr int PictureTop = 112;
constexpr int PictureSide = 800;

// A file of the build machine as a Windows program names it: Wine's drive Z:
// is the root of the file system.
std::string WindowsPath(const std::string& path) {
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// What the screen shows of the scaled picture: every 2 by 2 block of one
// colour, black all round, and the galaxy's core in the middle.
struct TScaledFacts {
  int MixedBlocks = 0;
  int LitOutside = 0;
  int CorePixels = 0;
  int Lit = 0;
};

TScaledFacts ExamineScaled(const TImage& screen) {
  TScaledFacts facts;
  for (int y = 0; y < screen.Height; ++y) {
    for (int x = 0; x < screen.Width; ++x) {
      const TPixel p = screen.At(x, y);
      const bool inside =
          x >= PictureLeft && x < PictureLeft + PictureSide && y >= PictureTop && y < PictureTop + PictureSide;
      if (!inside) {
        facts.LitOutside += p != 0;
        continue;
      }
      facts.Lit += p != 0;
      const int cx = x - PictureLeft, cy = y - PictureTop;
      if (cx % 2 == 0 && cy % 2 == 0) {
        facts.MixedBlocks += !(screen.At(x + 1, y) == p && screen.At(x, y + 1) == p && screen.At(x + 1, y + 1) == p);
      }
      // The core: 7 by 7 cells about the centre of the picture.
      if (cx >= 2 * 197 && cx < 2 * 204 && cy >= 2 * 197 && cy < 2 * 204) facts.CorePixels += p == CoreColour;
    }
  }
  return facts;
}

class WineSaverTest : public TWineSuite<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    TScreen screen;
    screen.Width = ScreenW;
    screen.Height = ScreenH;
    StartSuite({"SELVANE_WINE", "SELVANE_WINDOWS_SCR", "SELVANE_WINDOWS_FAULTS", "SELVANE_WINDOWS_SAVER_PARENT",
                "WINEPREFIX"},
               screen);
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(JoinSuite(Session));
    // Whatever a test before left on the display is gone.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return !ScreenSaverWindow() && Session->Windows("SaverParent").empty() && Session->Windows("情報").empty();
        },
        30s))
        << "windows of an earlier test are still up";
    // The pointer in the middle of the screen, where the screen saver's
    // window will come up under it: that gives the window its first mouse
    // message, as when a screen saver starts under a pointer left still.
    Session->Run({"xdotool", "mousemove", "640", "500"});
  }

  void TearDown() override {
    if (App.Running()) App.Stop();
    if (!PreviewDir.empty()) std::filesystem::remove_all(PreviewDir);
    Session->Run({"xdotool", "keyup", "a", "Return"});
    Session.reset();
  }

  void Start(const std::vector<std::string>& args, const std::string& name = "saver",
             const std::map<std::string, std::string>& env = {}) {
    std::vector<std::string> argv = {Given("SELVANE_WINE")};
    argv.insert(argv.end(), args.begin(), args.end());
    App = Session->Start(argv, name, env);
  }

  // The screen saver's window, if one is mapped: found by its title among
  // all windows, since no window manager keeps it (a window that covers the
  // screen without a frame is Wine's own to place).
  std::optional<unsigned long> ScreenSaverWindow() const {
    const TRun run = Session->Run({"xdotool", "search", "--onlyvisible", "--name", "^Selvane$"});
    if (run.Code != 0 || run.Out.empty()) return std::nullopt;
    return std::stoul(run.Out);
  }

  // The screen saver's window over the screen, once it is up.
  std::optional<unsigned long> WaitForScreen() const {
    std::optional<unsigned long> window;
    WaitUntil([&] { return (window = ScreenSaverWindow()).has_value(); }, 60s, 100ms);
    return window;
  }

  bool PictureShown(TScaledFacts& facts) const {
    return WaitUntil(
        [&] {
          facts = ExamineScaled(Session->Grab(0, 0, ScreenW, ScreenH));
          return facts.CorePixels >= 100 && facts.Lit >= 10000;
        },
        60s, 200ms);
  }

  // Waits until the picture has changed twice: the program has handled
  // whatever input came before, as it handles input before each frame.
  bool FramesGoOn() const {
    for (int i = 0; i < 2; ++i) {
      const TImage before = Session->Grab(PictureLeft, PictureTop, PictureSide, PictureSide);
      if (!WaitUntil([&] { return Session->Grab(PictureLeft, PictureTop, PictureSide, PictureSide).Pixels != before.Pixels; },
                     30s, 100ms)) {
        return false;
      }
    }
    return true;
  }

  // Whether the log of the program built with faults shows its clock held
  // (SELVANE_FAULT_HOLD_AT_MS=3000) and frames after that: its last three
  // readings are one, 3 s or more after the first.
  static bool ClockStoodStill(const std::string& log) {
    const auto r = ReadFaultLog(log).Readings;
    const std::size_t n = r.size();
    return n >= 4 && r[n - 1] == r[n - 2] && r[n - 2] == r[n - 3] && r[n - 1] - r.front() >= 3000;
  }

  // Does what the user does until the program ends (Wine may hand an input
  // that comes just as a window gets the keyboard to no window at all), up
  // to a deadline; it must end with 0.
  void ExpectEndsWithZero(const std::string& how, const std::vector<std::string>& xdotool) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), xdotool.begin(), xdotool.end());
    std::optional<int> code;
    WaitUntil(
        [&] {
          Session->Run(argv);
          return (code = App.Wait(2s)).has_value();
        },
        40s, 0ms);
    ASSERT_TRUE(code) << how << " did not end the screen saver";
    EXPECT_EQ(*code, 0) << how;
  }

  // Has saver_parent (a program of another process, as the screen saver
  // settings are) run the program with /p in its window, and waits until it
  // says the preview's child covers it.
  void StartPreview(const std::string& program, const std::map<std::string, std::string>& env = {}) {
    char dir[] = "/tmp/selvane-wine-saver-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    PreviewDir = dir;
    Start({Given("SELVANE_WINDOWS_SAVER_PARENT"), "preview", WindowsPath(program), WindowsPath(PreviewDir + "/go")},
          "parent", env);
    ASSERT_TRUE(WaitUntil([&] { return Session->ReadFile("parent.out").find('\n') != std::string::npos; }, 60s))
        << "the parent said nothing; stderr: " << Session->ReadFile("parent.err");
    ASSERT_EQ(Session->ReadFile("parent.out"), "child 320x240\n");
  }

  // Has saver_parent destroy its window: the preview ends with status 0.
  void ExpectThePreviewEndsWithItsWindow() {
    std::ofstream(PreviewDir + "/go") << "go\n";
    const auto code = App.Wait(90s);
    ASSERT_TRUE(code) << "the parent did not end";
    EXPECT_EQ(*code, 0) << Session->ReadFile("parent.out") << "; its standard error and the preview's: "
                        << Session->ReadFile("parent.err");
    EXPECT_EQ(Session->ReadFile("parent.out"), "child 320x240\nended 0\n");
  }

  std::shared_ptr<TXSession> Session;
  TProcess App;
  std::string PreviewDir;
};

struct TEnding {
  const char* Name;
  std::vector<std::string> Xdotool;  // what the user does
};

void PrintTo(const TEnding& ending, std::ostream* out) { *out << ending.Name; }

class WineScreenTest : public WineSaverTest, public ::testing::WithParamInterface<TEnding> {};

// The picture at scale 2, centred on black, on the one monitor; the window
// coming up under the pointer and a tremor of the pointer leave it, the
// user's touch ends it with status 0.
TEST_P(WineScreenTest, TheWholeScreenShowsThePictureUntilTheUserIsBack) {
  Start({Given("SELVANE_WINDOWS_SCR"), "/s"});
  const auto window = WaitForScreen();
  ASSERT_TRUE(window) << "no window titled Selvane; stderr: " << Session->ReadFile("saver.err");
  const auto g = Session->Geometry(*window);
  EXPECT_EQ(g.X, 0);
  EXPECT_EQ(g.Y, 0);
  EXPECT_EQ(g.Width, ScreenW);
  EXPECT_EQ(g.Height, ScreenH);
  TScaledFacts facts;
  ASSERT_TRUE(PictureShown(facts)) << "core pixels " << facts.CorePixels << ", lit " << facts.Lit;
  EXPECT_EQ(facts.MixedBlocks, 0) << "pixels of one block differ: not scaled by 2";
  EXPECT_EQ(facts.LitOutside, 0) << "pixels lit beside the picture";

  // The pointer, under which the window came up (its first mouse message, or
  // the first one now), trembles by a pixel or two.
  ASSERT_EQ(Session->Run({"xdotool", "mousemove_relative", "--", "2", "-1"}).Code, 0);
  ASSERT_EQ(Session->Run({"xdotool", "mousemove_relative", "--", "-3", "2"}).Code, 0);
  ASSERT_TRUE(FramesGoOn()) << "the picture stood still";
  ASSERT_TRUE(App.Running()) << "the first mouse message or a tremor ended it";

  // The user is back. The keyboard goes to the window first: no window
  // manager keeps it, so it is given the focus itself.
  ASSERT_TRUE(Session->GiveKeyboard(*window, false)) << "the window did not get the keyboard";
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero(GetParam().Name, GetParam().Xdotool));
  EXPECT_TRUE(WaitUntil([&] { return !ScreenSaverWindow(); }, 20s)) << "its window stayed";
}

INSTANTIATE_TEST_SUITE_P(Ways, WineScreenTest,
                         ::testing::Values(TEnding{"Key", {"key", "a"}}, TEnding{"Click", {"click", "1"}},
                                           TEnding{"PointerMoved", {"mousemove_relative", "--", "40", "30"}},
                                           // X's buttons 4 and 5: the wheel.
                                           TEnding{"WheelDown", {"click", "5"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// What the whole screen shows is exactly the frame of the program's clock
// readings, each cell a 2 by 2 block, centred on black: the program built
// with faults, run as the screen saver, logs its readings, and its clock
// stands still 3 s after it showed, so the screen settles on that frame.
TEST_F(WineSaverTest, TheWholeScreenShowsExactlyTheFrameOfTheProgramsReadings) {
  const std::string log = Session->Dir() + "/faults";
  Start({Given("SELVANE_WINDOWS_FAULTS"), "/s"}, "saver",
        {{"SELVANE_FAULT_LOG", log}, {"SELVANE_FAULT_HOLD_AT_MS", "3000"}});
  const auto window = WaitForScreen();
  ASSERT_TRUE(window) << "no window titled Selvane; stderr: " << Session->ReadFile("saver.err");
  // Frames after the clock stood: the last three readings are one.
  ASSERT_TRUE(WaitUntil([&] { return ClockStoodStill(Session->ReadFile("faults")); }, 60s))
      << "the clock did not stand still: " << ReadFaultLog(Session->ReadFile("faults")).Readings.size()
      << " readings; stderr: " << Session->ReadFile("saver.err");
  const TColorGrid frame = ReplayedFrame(ReadFaultLog(Session->ReadFile("faults")));
  TImage expected;
  expected.Width = ScreenW;
  expected.Height = ScreenH;
  expected.Pixels.assign(static_cast<std::size_t>(ScreenW) * ScreenH, 0);
  for (int y = 0; y < PictureSide; ++y) {
    for (int x = 0; x < PictureSide; ++x) {
      const TColor c = frame(y / 2 + GridMin, x / 2 + GridMin);
      expected.Pixels[static_cast<std::size_t>(PictureTop + y) * ScreenW + PictureLeft + x] =
          static_cast<TPixel>(RedOf(c) << 16 | GreenOf(c) << 8 | BlueOf(c));
    }
  }
  long wrong = 0;
  std::string first;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const TImage shown = Session->Grab(0, 0, ScreenW, ScreenH);
        if (shown.Pixels.size() != expected.Pixels.size()) return false;
        wrong = 0;
        for (std::size_t i = 0; i < shown.Pixels.size(); ++i) {
          if (shown.Pixels[i] != expected.Pixels[i] && wrong++ == 0) {
            first = std::to_string(i % ScreenW) + "," + std::to_string(i / ScreenW);
          }
        }
        return wrong == 0;
      },
      30s, 200ms))
      << wrong << " pixels of the screen differ from the frame of the program's readings, the first at " << first;

  ASSERT_TRUE(Session->GiveKeyboard(*window, false)) << "the window did not get the keyboard";
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Key", {"key", "a"}));
}

// The preview: a child window over the whole client area of another
// program's window (as that program finds it), which ends with status 0
// when that window goes.
TEST_F(WineSaverTest, ThePreviewCoversTheWindowItIsGivenAndEndsWithIt) {
  ASSERT_NO_FATAL_FAILURE(StartPreview(Given("SELVANE_WINDOWS_SCR")));
  // (What it draws meanwhile: ThePreviewDrawsExactlyTheFittedFrameOfItsReadings.)
  ASSERT_NO_FATAL_FAILURE(ExpectThePreviewEndsWithItsWindow());
}

// Settings closed at once take the preview's window while the preview is
// still starting: whenever in its first second that comes (before it looks
// for the window, while it makes its own, while it draws the first frames),
// the preview ends with status 0, and shows no box (which would hold it up).
TEST_F(WineSaverTest, APreviewWhoseWindowGoesAsItStartsEndsWithZero) {
  Start({Given("SELVANE_WINDOWS_SAVER_PARENT"), "early", WindowsPath(Given("SELVANE_WINDOWS_SCR"))}, "parent");
  const auto code = App.Wait(900s);
  ASSERT_TRUE(code) << "the parent did not end";
  EXPECT_EQ(*code, 0) << Session->ReadFile("parent.out") << Session->ReadFile("parent.err");
  std::string everyTime;
  for (int delay = 0; delay <= 1000; delay += 25) everyTime += "ended 0\n";
  EXPECT_EQ(Session->ReadFile("parent.out"), everyTime) << Session->ReadFile("parent.err");
}

// What the preview draws in the window another program gives it is exactly
// the frame of its clock readings, shrunk to the window by averaging: the
// program built with faults, run by that program with /p, logs every fill
// it makes and holds its clock 3 s after it showed; once frames have
// followed the hold, the fills, laid one after another on a picture of the
// window's 320 by 240, make that picture.
TEST_F(WineSaverTest, ThePreviewDrawsExactlyTheFittedFrameOfItsReadings) {
  ASSERT_NO_FATAL_FAILURE(StartPreview(Given("SELVANE_WINDOWS_FAULTS"), {{"SELVANE_FAULT_LOG", Session->Dir() + "/faults"},
                                                                         {"SELVANE_FAULT_HOLD_AT_MS", "3000"},
                                                                         {"SELVANE_FAULT_LOG_FILLS", "1"}}));
  std::string text;
  ASSERT_TRUE(WaitUntil([&] { return ClockStoodStill(text = Session->ReadFile("faults")); }, 60s))
      << "the clock did not stand still: " << ReadFaultLog(text).Readings.size() << " readings";

  // Pixels no fill reached stand out.
  constexpr TPixel Unfilled = 0xFF000000;
  TImage drawn;
  drawn.Width = 320;
  drawn.Height = 240;
  drawn.Pixels.assign(320 * 240, Unfilled);
  std::istringstream lines(text);
  long fills = 0;
  for (std::string line; std::getline(lines, line);) {
    int left = 0, top = 0, right = 0, bottom = 0;
    unsigned long colour = 0;
    if (std::sscanf(line.c_str(), "p %d %d %d %d %lu", &left, &top, &right, &bottom, &colour) != 5) continue;
    ++fills;
    for (int y = std::max(top, 0); y < std::min(bottom, 240); ++y)
      for (int x = std::max(left, 0); x < std::min(right, 320); ++x)
        drawn.Pixels[static_cast<std::size_t>(y) * 320 + x] = ScreenPixel(static_cast<TColor>(colour));
  }
  const auto frame = FrameOfReadings(ReadFaultLog(text).Readings);
  const TImage expected = FittedPicture(*frame, 320, 240);
  long wrong = 0, unfilled = 0;
  std::string first;
  for (std::size_t i = 0; i < drawn.Pixels.size(); ++i) {
    unfilled += drawn.Pixels[i] == Unfilled;
    if (drawn.Pixels[i] != expected.Pixels[i] && wrong++ == 0) {
      first = std::to_string(i % 320) + "," + std::to_string(i / 320);
    }
  }
  EXPECT_EQ(wrong, 0) << "of the " << fills << " fills, " << unfilled << " pixels were left unfilled and "
                      << wrong - unfilled << " filled otherwise than the fitted frame; the first wrong at " << first;
  ASSERT_NO_FATAL_FAILURE(ExpectThePreviewEndsWithItsWindow());
}

// The settings: nothing to set, in a small Japanese box owned by the window
// that asked, which its OK ends.
TEST_F(WineSaverTest, SettingsAskedForByAWindowShowTheBoxItOwnsSayingThereIsNothingToSet) {
  Start({Given("SELVANE_WINDOWS_SAVER_PARENT"), "configure", WindowsPath(Given("SELVANE_WINDOWS_SCR"))}, "parent");
  const auto code = App.Wait(90s);
  ASSERT_TRUE(code) << "the parent did not end";
  EXPECT_EQ(*code, 0) << Session->ReadFile("parent.out") << Session->ReadFile("parent.err");
  EXPECT_EQ(Session->ReadFile("parent.out"),
            "box caption=情報 text=Selvane には設定できる項目はありません。\nended 0\n");
}

struct TSettingsCase {
  const char* Name;
  std::vector<std::string> Args;
};

void PrintTo(const TSettingsCase& c, std::ostream* out) { *out << c.Name; }

class WineSettingsTest : public WineSaverTest, public ::testing::WithParamInterface<TSettingsCase> {};

TEST_P(WineSettingsTest, TheBoxComesAndEnterEndsItWithZero) {
  std::vector<std::string> args = {Given("SELVANE_WINDOWS_SCR")};
  args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
  Start(args);
  std::optional<unsigned long> box;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto found = Session->Windows("情報");
        if (found.empty()) return false;
        box = found.front();
        return true;
      },
      60s, 100ms))
      << "no box titled 情報; stderr: " << Session->ReadFile("saver.err");
  EXPECT_FALSE(ScreenSaverWindow()) << "a window of the screen saver came up";
  ASSERT_TRUE(Session->GiveKeyboard(*box)) << "the box did not get the keyboard";
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWithZero("Enter", {"key", "Return"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, WineSettingsTest,
                         ::testing::Values(TSettingsCase{"NoArgument", {}}, TSettingsCase{"SlashC", {"/c"}},
                                           TSettingsCase{"UpperCase", {"/C"}},
                                           // A handle of no window: the box
                                           // comes unowned rather than not at all.
                                           TSettingsCase{"NoSuchWindow", {"/c:123456"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace selvane::e2e
