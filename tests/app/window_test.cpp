// The real selvane on a private Xvfb display, driven with xdotool and wmctrl
// the way a person would use it: the window, its picture, keys, closing, the
// stop signals, and what happens without a display or when it goes away.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/fault_log.h"
#include "tests/app/picture.h"
#include "tests/app/window_fixture.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {
namespace {

TEST_F(WindowTest, IsAFixedDialogTitledSelvaneCentredWithA400By400ClientArea) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const TRun list = Session->Run({"wmctrl", "-l"});
  EXPECT_NE(list.Out.find(" Selvane\n"), std::string::npos) << list.Out;

  // Centred on the screen as the user sees it, frame and title bar
  // included, once the window manager has placed it.
  const auto frame = Session->FrameExtents(Window);
  ASSERT_TRUE(frame) << "the window manager put no frame around the window";
  EXPECT_GT(frame->Top, 0);
  TXSession::TGeometry g;
  const bool centred = WaitUntil(
      [&] {
        g = Session->Geometry(Window);
        const int width = frame->Left + g.Width + frame->Right;
        const int height = frame->Top + g.Height + frame->Bottom;
        return std::abs(2 * (g.X - frame->Left) + width - ScreenWidth) <= 2 &&
               std::abs(2 * (g.Y - frame->Top) + height - ScreenHeight) <= 2;
      },
      5s);
  EXPECT_TRUE(centred) << "client area at " << g.X << "," << g.Y << " in a frame of " << frame->Left << ", "
                       << frame->Right << ", " << frame->Top << ", " << frame->Bottom;
  EXPECT_EQ(g.Width, 400);
  EXPECT_EQ(g.Height, 400);

  const TRun type = Session->Run({"xprop", "-id", std::to_string(Window), "_NET_WM_WINDOW_TYPE"});
  EXPECT_NE(type.Out.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << type.Out;
  const TRun hints = Session->Run({"xprop", "-id", std::to_string(Window), "WM_NORMAL_HINTS"});
  EXPECT_NE(hints.Out.find("minimum size: 400 by 400"), std::string::npos) << hints.Out;
  EXPECT_NE(hints.Out.find("maximum size: 400 by 400"), std::string::npos) << hints.Out;

  // Not resizable: asking for another size changes nothing. The window
  // manager answers requests in turn, so once a move asked for after the
  // resize has been made, the resize has been dealt with too.
  ASSERT_EQ(Session->Run({"xdotool", "windowsize", std::to_string(Window), "600", "500"}).Code, 0);
  ASSERT_EQ(Session->Run({"xdotool", "windowmove", std::to_string(Window), "100", "80"}).Code, 0);
  TXSession::TGeometry after;
  ASSERT_TRUE(WaitUntil(
      [&] {
        after = Session->Geometry(Window);
        return after.X != g.X || after.Y != g.Y;
      },
      10s))
      << "the window was not moved";
  EXPECT_EQ(after.Width, 400);
  EXPECT_EQ(after.Height, 400);
  EXPECT_TRUE(App.Running());
}

TEST_F(WindowTest, WithoutAWindowManagerTheClientAreaIsCentred) {
  ASSERT_NO_FATAL_FAILURE(Launch(false));
  const auto g = Session->Geometry(Window);
  EXPECT_LE(std::abs(2 * g.X + g.Width - ScreenWidth), 1) << "client area at " << g.X << "," << g.Y;
  EXPECT_LE(std::abs(2 * g.Y + g.Height - ScreenHeight), 1) << "client area at " << g.X << "," << g.Y;
}

TEST_F(WindowTest, ShowsTheCoreAtTheCentreAndAMovingStarField) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForGalaxy()) << "core pixels " << Examine(Client()).CoreCells << ", lit outside the disc "
                               << Examine(Client()).LitOutsideDisc;
  const TImage first = Client();
  // Corners lie outside the disc: black but for stars.
  int litCorners = 0;
  for (auto [x, y] : {std::pair{0, 0}, {399, 0}, {0, 399}, {399, 399}}) litCorners += first.At(x, y) != 0;
  EXPECT_LE(litCorners, 1);

  // The arms turn and the stars come nearer: the picture changes.
  EXPECT_TRUE(WaitUntil(
      [&] { return ChangedPixels(Client(), first) >= 50; },
      10s, 200ms));
}

TEST_F(WindowTest, TheWholePictureIsBackAfterBeingCoveredOrUnmapped) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForGalaxy());
  const auto g = Session->Geometry(Window);

  const unsigned long cover = Session->Cover(g.X - 20, g.Y - 20, 440, 440);
  EXPECT_TRUE(WaitUntil([&] { return Examine(Client()).WhiteCells >= 400 * 400 - 10; }, 10s))
      << "the cover did not cover the window";
  Session->RemoveCover(cover);
  EXPECT_TRUE(WaitForGalaxy(5s));
  // Nothing of the cover is left behind.
  EXPECT_TRUE(WaitUntil([&] { return Examine(Client()).WhiteCells < 200; }, 5s));

  // Taken off the screen (minimised) and brought back.
  ASSERT_EQ(Session->Run({"xdotool", "windowminimize", std::to_string(Window)}).Code, 0);
  ASSERT_TRUE(WaitUntil([&] { return !Session->Viewable(Window); }, 10s)) << "the window was not taken off";
  ASSERT_NO_FATAL_FAILURE(Focus());
  EXPECT_TRUE(WaitForGalaxy(5s));
  EXPECT_TRUE(App.Running());
}

// The program built with faults, with none asked for, logs each key that
// reaches the window and each frame: once a frame has followed the last of
// the keys, all of them have been handled.
TEST_F(WindowTest, KeysOtherThanEscDoNothing) {
  Session = std::make_unique<TXSession>(true);
  ASSERT_NO_FATAL_FAILURE(LaunchProgram({SELVANE_FAULTS_BINARY}, true, {}, {{"SELVANE_FAULT_LOG", FaultLogPath()}}));
  ASSERT_TRUE(WaitForGalaxy());
  ASSERT_NO_FATAL_FAILURE(Focus());
  const std::vector<std::string> keys = {"a",         "Return", "space", "F4", "shift+a", "ctrl+q", "ctrl+w",
                                         "Tab",       "BackSpace", "KP_Enter", "Delete", "F1", "alt+x", "Left"};
  ASSERT_NO_FATAL_FAILURE(Keys(keys));
  // (Shift, Ctrl and Alt go down as keys of their own, so there may be more.)
  ASSERT_TRUE(WaitUntil([&] { return KeysHandled(FaultLogText(), keys.size()); }, 20s))
      << "the keys did not all reach the program: " << ReadFaultLog(FaultLogText()).Keys.size() << " of at least "
      << keys.size();
  ASSERT_TRUE(App.Running());
  EXPECT_TRUE(ShowsTheGalaxy(Examine(Client())));
  // Esc with any modifier still ends it.
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+Escape"}));
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "ctrl+Escape did not end the program";
  EXPECT_EQ(*code, 0);
}

// Every way the user ends the program ends it with exit code 0; a stop
// signal ends it cleanly and then by that signal, as shells expect (so that
// Ctrl+C stops a loop of runs).
struct TEnding {
  const char* Name;
  bool WithWindowManager;
  void (*Do)(const WindowTest&, const TXSession&, TProcess&, unsigned long window);
  int Signal = 0;
};

void PrintTo(const TEnding& ending, std::ostream* out) { *out << ending.Name; }

class EndingTest : public WindowTest, public ::testing::WithParamInterface<TEnding> {
 public:
  void FocusAndPress(const std::string& keys) const {
    ASSERT_NO_FATAL_FAILURE(Focus());
    ASSERT_NO_FATAL_FAILURE(Keys({keys}));
  }
};

TEST_P(EndingTest, EndsWithExitCodeZeroOrBySignal) {
  ASSERT_NO_FATAL_FAILURE(Launch(GetParam().WithWindowManager));
  ASSERT_TRUE(WaitForGalaxy());
  ASSERT_NO_FATAL_FAILURE(GetParam().Do(*this, *Session, App, Window));
  const auto code = App.Wait(10s);
  const auto g = Session->Geometry(Window);
  ASSERT_TRUE(code) << GetParam().Name << " did not end the program; client area at " << g.X << "," << g.Y;
  EXPECT_EQ(App.TermSignal(), GetParam().Signal) << "exit status " << *code;
  if (GetParam().Signal == 0) {
    EXPECT_EQ(*code, 0) << Stderr();
  }
  EXPECT_EQ(Stderr(), "");
  // The window is gone with it.
  EXPECT_NE(Session->Run({"xdotool", "search", "--name", "^Selvane$"}).Code, 0);
}

void Press(const WindowTest& t, const std::string& keys) {
  ASSERT_NO_FATAL_FAILURE(static_cast<const EndingTest&>(t).FocusAndPress(keys));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTest,
    ::testing::Values(
        TEnding{"Escape", true, [](const WindowTest& t, const TXSession&, TProcess&, unsigned long) { Press(t, "Escape"); }},
        TEnding{"ShiftEscape", true,
                [](const WindowTest& t, const TXSession&, TProcess&, unsigned long) { Press(t, "shift+Escape"); }},
        // The close box at the right end of openbox's title bar.
        TEnding{"CloseBox", true,
                [](const WindowTest&, const TXSession& s, TProcess&, unsigned long w) {
                  const auto g = s.Geometry(w);
                  s.Run({"xdotool", "mousemove", "--sync", std::to_string(g.X + 389), std::to_string(g.Y - 11)});
                  s.Run({"xdotool", "click", "1"});
                }},
        TEnding{"WindowManagerClose", true,
                [](const WindowTest&, const TXSession& s, TProcess&, unsigned long) {
                  s.Run({"wmctrl", "-c", "Selvane"});
                }},
        TEnding{"AltF4WithWindowManager", true,
                [](const WindowTest& t, const TXSession&, TProcess&, unsigned long) { Press(t, "alt+F4"); }},
        TEnding{"AltF4WithoutWindowManager", false,
                [](const WindowTest& t, const TXSession&, TProcess&, unsigned long) { Press(t, "alt+F4"); }},
        TEnding{"EscapeWithoutWindowManager", false,
                [](const WindowTest& t, const TXSession&, TProcess&, unsigned long) { Press(t, "Escape"); }},
        TEnding{"SIGINT", true, [](const WindowTest&, const TXSession&, TProcess& p, unsigned long) { p.Signal(SIGINT); },
                SIGINT},
        TEnding{"SIGTERM", true,
                [](const WindowTest&, const TXSession&, TProcess& p, unsigned long) { p.Signal(SIGTERM); }, SIGTERM},
        TEnding{"SIGHUP", true, [](const WindowTest&, const TXSession&, TProcess& p, unsigned long) { p.Signal(SIGHUP); },
                SIGHUP}),
    [](const auto& info) { return std::string(info.param.Name); });

// The display goes away under the running program: one line of its own on
// stderr, and the exit code kept for that.
TEST_F(WindowTest, WhenTheDisplayGoesAwayItSaysSoAndExitsWithThree) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(WaitForGalaxy());
  const std::string display = Session->Display();
  Session->StopServer();
  const auto code = App.Wait(10s);
  ASSERT_TRUE(code) << "selvane kept running without its display";
  EXPECT_EQ(*code, 3);
  EXPECT_EQ(Stderr(), "selvane: lost the connection to the display " + display + "\n");
}

// No display at all, or a display that is not there: one line on stderr that
// names the problem, and exit code 1.
struct TNoDisplay {
  const char* Name;
  const char* Display;
  const char* Message;
};

void PrintTo(const TNoDisplay& c, std::ostream* out) { *out << c.Name; }

class NoDisplayTest : public ::testing::TestWithParam<TNoDisplay> {};

TEST_P(NoDisplayTest, SaysSoInOneLineAndExitsWithOne) {
  // A console display through DRM would be a real display: where the
  // machine has one, the program runs where it cannot see it (a mount
  // namespace of its own with /dev/dri empty).
  std::vector<std::string> argv = {SELVANE_BINARY};
  if (std::filesystem::exists("/dev/dri")) {
    argv = {"unshare", "--mount", "--map-root-user", "sh", "-c", "mount -t tmpfs none /dev/dri && exec \"$0\"",
            SELVANE_BINARY};
  }
  char dir[] = "/tmp/selvane-nodisplay-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  std::map<std::string, std::string> env = {
      {"DISPLAY", GetParam().Display}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", folder}};
  TProcess app = TProcess::Start(argv, env, folder + "/out", folder + "/err");
  const auto code = app.Wait(20s);
  std::ifstream in(folder + "/err");
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  ASSERT_TRUE(code) << "selvane kept running without a display";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(err, GetParam().Message);
}

// An empty value removes DISPLAY; display 4095 has no server.
INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplayTest,
    ::testing::Values(TNoDisplay{"DisplayUnset", "", "selvane: no display to open the window on (DISPLAY is not set)\n"},
                      TNoDisplay{"DisplayWithoutServer", ":4095", "selvane: cannot open the display :4095\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace selvane::e2e
