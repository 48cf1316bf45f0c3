// The real selvane as a Wayland client of a private sway, run headless
// (wayland_session.h), the way a person on a Wayland desktop meets it: which
// system a run uses, the window and its exact picture at the output's scale,
// keys, closing, stop signals, the box, the compositor going away, and the
// screen saver's options, which Wayland has no place for. The program's clock
// is held by the preloaded held_clock.cpp, so the window settles on one frame
// that the test works out itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "present/client_area.h"
#include "tests/app/fault_log.h"
#include "tests/app/held_frame.h"
#include "tests/app/picture.h"
#include "tests/app/wayland_session.h"
#include "tools/pixel_canvas.h"

namespace selvane::e2e {
namespace {

TPixel ScreenPixel(TColor c) {
  return static_cast<TPixel>(RedOf(c)) << 16 | static_cast<TPixel>(GreenOf(c)) << 8 | static_cast<TPixel>(BlueOf(c));
}

bool IsRed(TPixel p) { return (p >> 16 & 0xFF) >= 150 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90; }
bool IsDark(TPixel p) { return (p >> 16 & 0xFF) < 80 && (p >> 8 & 0xFF) < 80 && (p & 0xFF) < 80; }
bool IsLight(TPixel p) { return (p >> 16 & 0xFF) >= 220 && (p >> 8 & 0xFF) >= 220 && (p & 0xFF) >= 220; }

int LitPixels(const TImage& image) {
  int lit = 0;
  for (const TPixel p : image.Pixels) lit += p != 0;
  return lit;
}

class WaylandTest : public ::testing::Test {
 protected:
  void TearDown() override {
    App.Stop();
    Session.reset();
  }

  void StartSession(TWaylandOutput output = {}) { Session = std::make_unique<TWaylandSession>(output); }

  // Starts the program (selvane unless named) as a Wayland client, with
  // more variables in its environment if given.
  void Start(const std::map<std::string, std::string>& env = {},
             const std::vector<std::string>& argv = {SELVANE_BINARY}) {
    if (!Session) StartSession();
    App = Session->Start(argv, "selvane", env);
  }

  // Starts selvane with its clock held on request, and waits for its window.
  // Its requests to the compositor go to its stderr (WAYLAND_DEBUG), where
  // DrawnAtScale reads them.
  void LaunchHeld() {
    if (!Session) {
      ASSERT_NO_FATAL_FAILURE(StartSession());
    }
    ASSERT_NO_FATAL_FAILURE(
        Start({{"LD_PRELOAD", SELVANE_HELD_CLOCK}, {"SELVANE_CLOCK_LOG", ClockLog()}, {"WAYLAND_DEBUG", "client"}}));
    ASSERT_NO_FATAL_FAILURE(WaitForWindow());
  }

  // Whether the program itself drew the picture at scale k, rather than
  // leaving the compositor to stretch it: among its requests, a surface
  // given that buffer scale and a buffer k times the window's size.
  ::testing::AssertionResult DrawnAtScale(int k) const {
    const std::string requests = Stderr();
    const std::string scale = ".set_buffer_scale(" + std::to_string(k) + ")";
    const std::string side = std::to_string(k * ClientWidth);
    const std::string buffer = ", 0, " + side + ", " + side + ", " + std::to_string(4 * k * ClientWidth) + ", ";
    if (requests.find(scale) == std::string::npos) return ::testing::AssertionFailure() << "no " << scale;
    if (requests.find(buffer) == std::string::npos) {
      return ::testing::AssertionFailure() << "no buffer of " << side << " by " << side;
    }
    return ::testing::AssertionSuccess();
  }

  void WaitForWindow(const std::string& title = "Selvane") {
    const auto view = Session->WaitForView(title);
    ASSERT_TRUE(view) << "no window titled " << title << " appeared; the program "
                      << (App.Running() ? "runs" : "has ended") << "; its stderr: " << Stderr()
                      << "; sway's: " << Session->ReadFile("sway.err");
    View = *view;
  }

  std::string ClockLog() const { return Session->Dir() + "/readings"; }
  std::string Stderr() const { return Session->ReadFile("selvane.err"); }

  // The window's client area as the output shows it, in the output's pixels.
  TImage Client() const { return Session->Grab(View.X, View.Y, View.Width, View.Height); }

  // Waits until the window shows the animation going on: lit, then changed
  // since, so that a clock held now stops it in the middle.
  bool AnimationRuns() const {
    TImage first;
    if (!WaitUntil(
            [&] {
              first = Client();
              return LitPixels(first) >= static_cast<int>(first.Pixels.size()) / 100;
            },
            20s, 100ms)) {
      return false;
    }
    return WaitUntil([&] { return Client().Pixels != first.Pixels; }, 20s, 100ms);
  }

  // Stops the program's clock; the frame its window must settle on.
  std::unique_ptr<TPixelCanvas> Hold() const {
    auto frame = HoldAndReplay(App.Pid(), ClockLog());
    if (!frame) ADD_FAILURE() << "the held clock wrote no readings";
    return frame;
  }

  // Whether the window shows the frame, each cell a Scale by Scale block of
  // exactly its colour; waits up to the limit for it.
  ::testing::AssertionResult ShowsFrame(const TPixelCanvas& frame, TDuration limit = 10s) const {
    const int k = Session->Output().Scale;
    int wrong = 0;
    std::ostringstream first;
    const bool shown = WaitUntil(
        [&] {
          const TImage image = Client();
          if (image.Width != k * ClientWidth || image.Height != k * ClientHeight) {
            first.str("");
            first << " the picture read was " << image.Width << " by " << image.Height;
            return false;
          }
          wrong = 0;
          first.str("");
          for (int y = 0; y < image.Height; ++y) {
            for (int x = 0; x < image.Width; ++x) {
              const TPixel wanted = ScreenPixel(frame.Pixel(x / k, y / k));
              if (image.At(x, y) == wanted) continue;
              if (wrong++ == 0) {
                first << " first at " << x << "," << y << ": screen 0x" << std::hex << image.At(x, y) << ", frame 0x"
                      << wanted << std::dec;
              }
            }
          }
          return wrong == 0;
        },
        limit, 200ms);
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ from the frame;" << first.str();
  }

  // Whether a window's content is centred on the output, within 2 pixels.
  ::testing::AssertionResult Centred(const TView& view) const {
    const int width = Session->Output().Width / Session->Output().Scale;
    const int height = Session->Output().Height / Session->Output().Scale;
    if (std::abs(2 * view.X + view.Width - width) <= 2 && std::abs(2 * view.Y + view.Height - height) <= 2) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "content at " << view.X << "," << view.Y << ", " << view.Width << " by "
                                         << view.Height << " on an output of " << width << " by " << height;
  }

  // Types the keys until the program has ended: keys that come before the
  // compositor has given the window the keyboard go nowhere.
  std::optional<int> PressUntilEnded(const std::vector<std::string>& keys) {
    std::optional<int> code;
    WaitUntil(
        [&] {
          Session->Keys(keys);
          return (code = App.Wait(2s)).has_value();
        },
        60s, 0ms);
    return code;
  }

  std::unique_ptr<TWaylandSession> Session;
  TProcess App;
  TView View;
};

// With no X display, the window is the program's own on the compositor: a
// native client's, 400 by 400, floating where sway puts a window of a fixed
// size (its output's centre), showing exactly the frame of the program's
// readings, drawn by the program at the output's scale.
class WaylandPictureTest : public WaylandTest, public ::testing::WithParamInterface<int> {};

TEST_P(WaylandPictureTest, TheNativeWindowSettlesOnTheFrameOfTheHeldClockAtTheOutputsScale) {
  TWaylandOutput output;
  output.Scale = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSession(output));
  ASSERT_NO_FATAL_FAILURE(LaunchHeld());
  EXPECT_EQ(View.Shell, "xdg_shell");
  EXPECT_EQ(View.Width, ClientWidth);
  EXPECT_EQ(View.Height, ClientHeight);
  EXPECT_TRUE(View.Floating);
  EXPECT_TRUE(Centred(View));
  ASSERT_TRUE(AnimationRuns()) << "the window showed no running animation; stderr: " << Stderr();
  const auto frame = Hold();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(ShowsFrame(*frame));
  EXPECT_TRUE(DrawnAtScale(GetParam()));
  EXPECT_TRUE(App.Running());
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandPictureTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// The user sets another scale for the output the window is on: the window
// keeps its size and is drawn again at the new scale, whole.
TEST_F(WaylandTest, AtANewOutputScaleThePictureIsDrawnAgainAtThatScale) {
  ASSERT_NO_FATAL_FAILURE(LaunchHeld());
  ASSERT_TRUE(AnimationRuns()) << Stderr();
  const auto frame = Hold();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(ShowsFrame(*frame));

  ASSERT_TRUE(Session->SetScale(2));
  // The output is half as large in logical pixels now: sway leaves the
  // window where it was, partly beyond it, and the user brings it back.
  ASSERT_TRUE(Session->Command("[title=\"^Selvane$\"] move position center"));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow());
  EXPECT_EQ(View.Width, ClientWidth);
  EXPECT_EQ(View.Height, ClientHeight);
  EXPECT_TRUE(ShowsFrame(*frame));
  EXPECT_TRUE(DrawnAtScale(2));
  EXPECT_TRUE(App.Running());
}

// Every way the user ends the program ends it with exit code 0; a stop
// signal ends it cleanly and then by that signal. sway here binds no keys,
// so Alt+F4 reaches the program, which closes its window on it.
struct TWaylandEnding {
  const char* Name;
  std::vector<std::string> Keys;  // wtype's arguments; none: Do
  void (*Do)(TWaylandSession&, TProcess&) = nullptr;
  int Signal = 0;
};

void PrintTo(const TWaylandEnding& ending, std::ostream* out) { *out << ending.Name; }

class WaylandEndingTest : public WaylandTest, public ::testing::WithParamInterface<TWaylandEnding> {};

TEST_P(WaylandEndingTest, EndsWithExitCodeZeroOrBySignal) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(WaitForWindow());
  ASSERT_TRUE(AnimationRuns()) << Stderr();
  std::optional<int> code;
  if (!GetParam().Keys.empty()) {
    code = PressUntilEnded(GetParam().Keys);
  } else {
    GetParam().Do(*Session, App);
    code = App.Wait(20s);
  }
  ASSERT_TRUE(code) << GetParam().Name << " did not end the program";
  EXPECT_EQ(App.TermSignal(), GetParam().Signal) << "exit status " << *code;
  if (GetParam().Signal == 0) {
    EXPECT_EQ(*code, 0);
  }
  EXPECT_EQ(Stderr(), "");
  EXPECT_TRUE(Session->Views("Selvane").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WaylandEndingTest,
    ::testing::Values(TWaylandEnding{"Escape", {"-k", "Escape"}},
                      TWaylandEnding{"ShiftEscape", {"-M", "shift", "-k", "Escape", "-m", "shift"}},
                      TWaylandEnding{"AltF4", {"-M", "alt", "-k", "F4", "-m", "alt"}},
                      TWaylandEnding{"CompositorClose",
                                     {},
                                     [](TWaylandSession& s, TProcess&) { s.Command("[title=\"^Selvane$\"] kill"); }},
                      TWaylandEnding{"SIGINT", {}, [](TWaylandSession&, TProcess& p) { p.Signal(SIGINT); }, SIGINT},
                      TWaylandEnding{"SIGTERM", {}, [](TWaylandSession&, TProcess& p) { p.Signal(SIGTERM); }, SIGTERM},
                      TWaylandEnding{"SIGHUP", {}, [](TWaylandSession&, TProcess& p) { p.Signal(SIGHUP); }, SIGHUP}),
    [](const auto& info) { return std::string(info.param.Name); });

// Keys come through the compositor's keymap here, not X's: none but Esc ends
// the program. The program built with faults logs each key that reaches the
// window before it handles it, and each frame after.
TEST_F(WaylandTest, KeysOtherThanEscDoNothing) {
  ASSERT_NO_FATAL_FAILURE(StartSession());
  const std::string log = Session->Dir() + "/faults";
  ASSERT_NO_FATAL_FAILURE(Start({{"SELVANE_FAULT_LOG", log}}, {SELVANE_FAULTS_BINARY}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow());
  const std::vector<std::string> keys = {"-k", "a",    "-k", "Return",    "-k", "space",    "-k", "F4",
                                         "-k", "Tab",  "-k", "BackSpace", "-k", "KP_Enter", "-k", "Delete",
                                         "-M", "ctrl", "-k", "q",         "-m", "ctrl",     "-k", "Left"};
  const std::size_t count = 10;
  // Typed again while they have not all come: the first may come before
  // the compositor has given the window the keyboard.
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (KeysHandled(Session->ReadFile("faults"), count)) return true;
        Session->Keys(keys);
        return KeysHandled(Session->ReadFile("faults"), count);
      },
      60s, 1s))
      << "the keys did not all reach the program: " << ReadFaultLog(Session->ReadFile("faults")).Keys.size();
  EXPECT_TRUE(App.Running());
  for (const int key : ReadFaultLog(Session->ReadFile("faults")).Keys) EXPECT_NE(key, 27);
  const auto code = PressUntilEnded({"-k", "Escape"});
  ASSERT_TRUE(code) << "Esc did not end the program";
  EXPECT_EQ(*code, 0);
}

// The start-up box (the timer resolution refused): a native window of its
// own, placed by the compositor where it puts a dialog (sway: centred),
// showing the red icon and dark text on its light background; Enter ends
// the program with 0, and a stop signal while it is up ends it by that
// signal.
TEST_F(WaylandTest, TheStartUpBoxIsPlacedByTheCompositorShowsIconAndTextAndEnterEndsTheProgramWithZero) {
  ASSERT_NO_FATAL_FAILURE(Start({{"SELVANE_FAULT_RESOLUTION", "1"}}, {SELVANE_FAULTS_BINARY}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("エラー"));
  EXPECT_EQ(View.Shell, "xdg_shell");
  EXPECT_TRUE(View.Floating);
  EXPECT_TRUE(Centred(View));
  TImage shot;
  int red = 0, dark = 0, light = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shot = Client();
        red = dark = light = 0;
        for (const TPixel p : shot.Pixels) red += IsRed(p), dark += IsDark(p), light += IsLight(p);
        return red >= 300 && dark >= 60 && light >= static_cast<int>(shot.Pixels.size()) / 2;
      },
      10s, 200ms))
      << "red " << red << ", dark " << dark << ", light " << light << " of " << shot.Pixels.size() << " pixels";
  EXPECT_TRUE(Session->Views("Selvane").empty());

  const auto code = PressUntilEnded({"-k", "Return"});
  ASSERT_TRUE(code) << "Enter did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(App.TermSignal(), 0);
  EXPECT_EQ(Stderr(), "");
}

// A fill that fails mid-run: its box comes over the running window as the
// window's dialog, pictures of the animation keep going to the compositor
// behind it (its requests, WAYLAND_DEBUG=client, go to stderr and are
// counted, as the X tests count the hand-overs), Enter dismisses it, and Esc
// then ends the program with 0.
TEST_F(WaylandTest, BehindTheBoxOfAFailedFillTheAnimationGoesOnAndEnterDismissesIt) {
  ASSERT_NO_FATAL_FAILURE(
      Start({{"SELVANE_FAULT_FILL_AT_MS", "1500"}, {"WAYLAND_DEBUG", "client"}}, {SELVANE_FAULTS_BINARY}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow());
  const TView main = View;
  std::optional<TView> box;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const TView& view : Session->Views("Selvane")) {
          if (view.Width != main.Width || view.Height != main.Height) box = view;
        }
        return box.has_value();
      },
      30s, 100ms))
      << "no box came for the failed fill";
  EXPECT_EQ(box->Shell, "xdg_shell");
  EXPECT_TRUE(box->Floating);
  EXPECT_TRUE(box->Focused);

  const auto commits = [&] {
    const std::string requests = Stderr();
    int count = 0;
    for (std::size_t at = requests.find(".commit()"); at != std::string::npos;
         at = requests.find(".commit()", at + 1)) {
      ++count;
    }
    return count;
  };
  const int before = commits();
  EXPECT_TRUE(WaitUntil([&] { return commits() - before >= 20; }, 20s, 200ms))
      << "the animation stood still behind the box: " << commits() - before << " pictures";

  ASSERT_TRUE(WaitUntil(
      [&] {
        Session->Keys({"-k", "Return"});
        return WaitUntil([&] { return Session->Views("Selvane").size() == 1; }, 2s);
      },
      60s, 0ms))
      << "Enter left the box up";
  const auto code = PressUntilEnded({"-k", "Escape"});
  ASSERT_TRUE(code) << "Esc did not end the program";
  EXPECT_EQ(*code, 0);
}

TEST_F(WaylandTest, AStopSignalWhileTheBoxIsUpEndsTheProgramBySignal) {
  ASSERT_NO_FATAL_FAILURE(Start({{"SELVANE_FAULT_RESOLUTION", "1"}}, {SELVANE_FAULTS_BINARY}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow("エラー"));
  App.Signal(SIGTERM);
  const auto code = App.Wait(20s);
  ASSERT_TRUE(code) << "the signal did not end the program";
  EXPECT_EQ(App.TermSignal(), SIGTERM);
  EXPECT_TRUE(Session->Views("エラー").empty());
}

// The compositor goes away under the running program, with its window or
// its start-up box up: one line of its own on stderr, and the exit code kept
// for a lost display.
struct TLoss {
  const char* Name;
  std::map<std::string, std::string> Env;
  std::string Binary;
  const char* Title;
};

void PrintTo(const TLoss& loss, std::ostream* out) { *out << loss.Name; }

class WaylandLostCompositorTest : public WaylandTest, public ::testing::WithParamInterface<TLoss> {};

TEST_P(WaylandLostCompositorTest, SaysSoInOneLineAndExitsWithThree) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().Env, {GetParam().Binary}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow(GetParam().Title));
  const std::string socket = Session->Socket();
  Session->KillCompositor();
  const auto code = App.Wait(20s);
  ASSERT_TRUE(code) << "the program kept running without its compositor";
  EXPECT_EQ(*code, 3);
  EXPECT_EQ(App.TermSignal(), 0);
  const std::string program = std::filesystem::path(GetParam().Binary).filename();
  EXPECT_EQ(Stderr(), program + ": lost the connection to the display " + socket + "\n");
}

INSTANTIATE_TEST_SUITE_P(Moments, WaylandLostCompositorTest,
                         ::testing::Values(TLoss{"WhileItRuns", {}, SELVANE_BINARY, "Selvane"},
                                           TLoss{"WhileTheStartUpBoxIsUp",
                                                 {{"SELVANE_FAULT_RESOLUTION", "1"}},
                                                 SELVANE_FAULTS_BINARY,
                                                 "エラー"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Wayland has no windows for a screen saver: the options say so in one line,
// and the status is that of options refused.
class WaylandScreenSaverOptionsTest : public WaylandTest,
                                      public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WaylandScreenSaverOptionsTest, SayThereIsNoScreenSaverOnWaylandAndExitWithTwo) {
  std::vector<std::string> argv = {SELVANE_BINARY};
  argv.insert(argv.end(), GetParam().begin(), GetParam().end());
  ASSERT_NO_FATAL_FAILURE(Start({}, argv));
  const auto code = App.Wait(20s);
  ASSERT_TRUE(code) << "the program kept running";
  EXPECT_EQ(*code, 2);
  EXPECT_EQ(Stderr(),
            "selvane: --root and --window-id need an X display: Wayland has no screen saver windows to draw on\n");
  EXPECT_TRUE(Session->Views("Selvane").empty());
}

INSTANTIATE_TEST_SUITE_P(Options, WaylandScreenSaverOptionsTest,
                         ::testing::Values(std::vector<std::string>{"--root"},
                                           std::vector<std::string>{"--window-id", "0x200001"}),
                         [](const auto& info) { return info.param.size() == 1 ? "Root" : "WindowId"; });

// Which system a run uses, with Xwayland beside the compositor: X11 where an
// X display is set (as for everyone today), Wayland where only a Wayland
// display is, or where the user asks for it.
struct TSystem {
  const char* Name;
  bool WithX;
  const char* Driver;
  const char* Shell;
};

void PrintTo(const TSystem& system, std::ostream* out) { *out << system.Name; }

class WaylandSystemTest : public WaylandTest, public ::testing::WithParamInterface<TSystem> {};

TEST_P(WaylandSystemTest, TheWindowIsOnTheSystemTheEnvironmentChooses) {
  TWaylandOutput output;
  output.Xwayland = true;
  ASSERT_NO_FATAL_FAILURE(StartSession(output));
  ASSERT_NO_FATAL_FAILURE(
      Start({{"DISPLAY", GetParam().WithX ? Session->XDisplay() : ""}, {"SDL_VIDEODRIVER", GetParam().Driver}}));
  ASSERT_NO_FATAL_FAILURE(WaitForWindow());
  EXPECT_EQ(View.Shell, GetParam().Shell);
  EXPECT_EQ(View.Width, ClientWidth);
  EXPECT_EQ(View.Height, ClientHeight);
  ASSERT_TRUE(AnimationRuns()) << Stderr();
  ASSERT_TRUE(Session->Command("[title=\"^Selvane$\"] kill"));
  const auto code = App.Wait(20s);
  ASSERT_TRUE(code) << "the compositor's close did not end the program";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Environments, WaylandSystemTest,
                         ::testing::Values(TSystem{"WaylandDisplayOnly", false, "", "xdg_shell"},
                                           TSystem{"BothDisplays", true, "", "xwayland"},
                                           TSystem{"BothDisplaysAndWaylandAsked", true, "wayland", "xdg_shell"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// WAYLAND_DISPLAY naming a socket where no compositor is, and no X display:
// one line naming it, and the status of no window at all.
TEST(WaylandAbsentTest, AWaylandDisplayWithoutACompositorSaysSoInOneLineAndExitsWithOne) {
  char dir[] = "/tmp/selvane-nowayland-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  // A console display through DRM would be a real display: the program runs
  // where it cannot see one (as the X tests' NoDisplayTest does).
  std::vector<std::string> argv = {SELVANE_BINARY};
  if (std::filesystem::exists("/dev/dri")) {
    argv = {"unshare",     "--mount", "--map-root-user", "sh", "-c", "mount -t tmpfs none /dev/dri && exec \"$0\"",
            SELVANE_BINARY};
  }
  TProcess app = TProcess::Start(
      argv, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-7"}, {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", folder}},
      folder + "/out", folder + "/err");
  const auto code = app.Wait(20s);
  std::ifstream in(folder + "/err");
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  ASSERT_TRUE(code) << "selvane kept running without a display";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(err,
            "selvane: no display to open the window on (DISPLAY is not set, and no Wayland compositor answers at "
            "wayland-7)\n");
}

}  // namespace
}  // namespace selvane::e2e
