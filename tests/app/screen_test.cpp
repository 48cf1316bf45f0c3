// The real selvane's picture, pixel for pixel, on the screens it meets: 16,
// 24 and 30-bit colour, with and without shared memory, after being covered,
// minimised and unmapped, and made fullscreen; on desktops of another scale,
// in whole blocks; and the one line it leaves on a screen it cannot draw on. The program's clock is held by a preloaded
// aid (held_clock.cpp), so the window settles on one frame, which the test
// works out itself from the clock readings the program took.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tools/pixel_canvas.h"
#include "tests/app/held_frame.h"
#include "tests/app/window_fixture.h"

namespace selvane::e2e {
namespace {


class HeldClockTest : public WindowTest {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/selvane-clock-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    LogDir = dir;
  }

  void TearDown() override {
    WindowTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(LogDir, ignored);
  }

  void LaunchHeld(TScreen screen = {}) {
    ASSERT_NO_FATAL_FAILURE(Launch(true, screen, {{"LD_PRELOAD", SELVANE_HELD_CLOCK}, {"SELVANE_CLOCK_LOG", Log()}}));
    // Some frames first, so the clock stops in the middle of the animation:
    // the window lit, then its picture moved on.
    TImage lit;
    ASSERT_TRUE(WaitUntil(
        [&] {
          lit = Client();
          return LitPixels(lit) >= 1000;
        },
        30s))
        << "the window stayed dark";
    ASSERT_TRUE(WaitUntil([&] { return ChangedPixels(Client(), lit) >= 50; }, 30s)) << "the picture stood still";
  }

  // Where the clock holder writes the readings.
  std::string Log() const { return LogDir + "/readings"; }
  std::string LogDir;

  static int LitPixels(const TImage& image) {
    int lit = 0;
    for (const TPixel p : image.Pixels) lit += p != 0;
    return lit;
  }

  // Stops the program's clock; the frame its window must settle on, made
  // from the readings the program took, the way the program makes frames.
  std::unique_ptr<TPixelCanvas> Hold() {
    auto frame = HoldAndReplay(App.Pid(), Log());
    if (!frame) ADD_FAILURE() << "the held clock wrote no readings";
    return frame;
  }

  // Whether the screen shows the frame with its top left corner at (x, y),
  // each of its pixels a scale by scale block: each channel exactly, or on a
  // screen with fewer than 8 bits a channel, within one of the screen's
  // steps. Waits up to the limit for it.
  ::testing::AssertionResult ShowsFrame(const TPixelCanvas& frame, int x, int y, TDuration limit = 5s,
                                        int scale = 1) const {
    const int bits = Session->ChannelBits();
    const int slack = bits >= 8 ? 0 : (255 + (1 << bits) - 2) / ((1 << bits) - 1);
    auto near = [slack](TPixel screen, TColor wanted) {
      for (int shift : {0, 8, 16}) {
        const int seen = static_cast<int>(screen >> (16 - shift) & 0xFF);  // red first on the screen
        const int made = (wanted >> shift) & 0xFF;                          // red lowest in a colour
        if (std::abs(seen - made) > slack) return false;
      }
      return true;
    };
    int wrong = 0;
    std::ostringstream first;
    const bool shown = WaitUntil(
        [&] {
          const TImage image = Session->Grab(x, y, scale * ClientWidth, scale * ClientHeight);
          if (image.Pixels.empty()) return false;
          wrong = 0;
          first.str("");
          for (int row = 0; row < scale * ClientHeight; ++row) {
            for (int col = 0; col < scale * ClientWidth; ++col) {
              const TColor wanted = frame.Pixel(col / scale, row / scale);
              if (near(image.At(col, row), wanted)) continue;
              if (wrong++ == 0) {
                first << " first at " << col << "," << row << ": screen 0x" << std::hex << image.At(col, row)
                      << ", frame 0x" << wanted << std::dec;
              }
            }
          }
          return wrong == 0;
        },
        limit, 100ms);
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ from the frame;" << first.str();
  }

  ::testing::AssertionResult ShowsFrameInClientArea(const TPixelCanvas& frame, TDuration limit = 5s,
                                                    int scale = 1) const {
    const auto g = Session->Geometry(Window);
    return ShowsFrame(frame, g.X, g.Y, limit, scale);
  }
};

struct TScreenCase {
  const char* Name;
  TScreen Screen;
};

void PrintTo(const TScreenCase& c, std::ostream* out) { *out << c.Name; }

class HeldPictureTest : public HeldClockTest, public ::testing::WithParamInterface<TScreenCase> {};

TEST_P(HeldPictureTest, TheWindowSettlesOnTheFrameOfTheHeldClock) {
  ASSERT_NO_FATAL_FAILURE(LaunchHeld(GetParam().Screen));
  const auto frame = Hold();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(ShowsFrameInClientArea(*frame));
  EXPECT_TRUE(App.Running()) << Stderr();
  EXPECT_EQ(Stderr(), "");
}

// Without shared memory the pixels go through the display's socket, as to
// any remote display. 30-bit colour is what screens for 10-bit monitors run.
INSTANTIATE_TEST_SUITE_P(Screens, HeldPictureTest,
                         ::testing::Values(TScreenCase{"Depth24", {24, true}},
                                           TScreenCase{"Depth24NoSharedMemory", {24, false}},
                                           TScreenCase{"Depth16", {16, true}},
                                           TScreenCase{"Depth16NoSharedMemory", {16, false}},
                                           TScreenCase{"Depth30", {30, true}},
                                           TScreenCase{"Depth30NoSharedMemory", {30, false}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HeldClockTest, TheWholeExactPictureComesBackAfterCoveringMinimisingAndUnmapping) {
  ASSERT_NO_FATAL_FAILURE(LaunchHeld());
  const auto frame = Hold();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(ShowsFrameInClientArea(*frame));
  const std::string id = std::to_string(Window);

  const auto g = Session->Geometry(Window);
  const unsigned long cover = Session->Cover(g.X - 20, g.Y - 20, 440, 440);
  EXPECT_TRUE(WaitUntil([&] { return Examine(Client()).WhiteCells >= 400 * 400 - 10; }, 5s)) << "not covered";
  Session->RemoveCover(cover);
  EXPECT_TRUE(ShowsFrameInClientArea(*frame)) << "after being covered";

  ASSERT_EQ(Session->Run({"xdotool", "windowminimize", id}).Code, 0);
  ASSERT_TRUE(WaitUntil([&] { return !Session->Viewable(Window); }, 10s)) << "not minimised";
  ASSERT_NO_FATAL_FAILURE(Focus());
  EXPECT_TRUE(ShowsFrameInClientArea(*frame)) << "after being minimised";

  ASSERT_EQ(Session->Run({"xdotool", "windowunmap", id}).Code, 0);
  ASSERT_TRUE(WaitUntil([&] { return !Session->Viewable(Window); }, 10s)) << "not unmapped";
  ASSERT_EQ(Session->Run({"xdotool", "windowmap", id}).Code, 0);
  ASSERT_TRUE(WaitUntil([&] { return Session->Viewable(Window); }, 10s)) << "not mapped again";
  EXPECT_TRUE(ShowsFrameInClientArea(*frame)) << "after being unmapped";
  EXPECT_TRUE(App.Running()) << Stderr();
}

TEST_F(HeldClockTest, FullscreenShowsThePictureCentredOnTheFormsColour) {
  ASSERT_NO_FATAL_FAILURE(LaunchHeld());
  const auto frame = Hold();
  ASSERT_TRUE(frame);
  const std::string id = std::to_string(Window);

  ASSERT_EQ(Session->Run({"wmctrl", "-i", "-r", id, "-b", "add,fullscreen"}).Code, 0);
  TXSession::TGeometry g;
  ASSERT_TRUE(WaitUntil(
      [&] {
        g = Session->Geometry(Window);
        return g.Width == ScreenWidth && g.Height == ScreenHeight;
      },
      10s))
      << "the window is " << g.Width << " by " << g.Height << " at " << g.X << "," << g.Y;
  const int left = g.X + (ScreenWidth - ClientWidth) / 2, top = g.Y + (ScreenHeight - ClientHeight) / 2;
  EXPECT_TRUE(ShowsFrame(*frame, left, top));
  // Black all round it: the form's colour.
  const TImage screen = Session->Grab(0, 0, ScreenWidth, ScreenHeight);
  int lit = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const bool picture = x >= left && x < left + ClientWidth && y >= top && y < top + ClientHeight;
      lit += !picture && screen.At(x, y) != 0;
    }
  }
  EXPECT_EQ(lit, 0) << "pixels lit outside the picture";

  // Back at its own size, the picture fills the client area again.
  ASSERT_EQ(Session->Run({"wmctrl", "-i", "-r", id, "-b", "remove,fullscreen"}).Code, 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        g = Session->Geometry(Window);
        return g.Width == ClientWidth && g.Height == ClientHeight;
      },
      10s))
      << "the window is " << g.Width << " by " << g.Height;
  EXPECT_TRUE(ShowsFrameInClientArea(*frame));
  const TRun hints = Session->Run({"xprop", "-id", id, "WM_NORMAL_HINTS"});
  EXPECT_NE(hints.Out.find("maximum size: 400 by 400"), std::string::npos) << hints.Out;
  EXPECT_TRUE(App.Running()) << Stderr();
}

// The desktop's scale as a program on X is told it: Xft.dpi in the display's
// resource database (what GNOME and KDE set at 200 %, and xrdb), GDK_SCALE
// in the environment.
struct TDesktopCase {
  const char* Name;
  const char* Resources;  // RESOURCE_MANAGER on the root window; nullptr: none
  const char* GdkScale;   // nullptr: unset
  int Scale;              // the whole factor the window must have
};

void PrintTo(const TDesktopCase& c, std::ostream* out) { *out << c.Name; }

// Sets the display's resource database, as xrdb does.
void SetResources(TXSession& session, const char* resources) {
  if (!resources) return;
  ASSERT_EQ(session.Run({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", resources})
                .Code,
            0);
}

class ScaledDesktopTest : public HeldClockTest, public ::testing::WithParamInterface<TDesktopCase> {};

// On a scaled desktop the client area is the scale times 400 pixels, fixed at
// that size and centred frame included, and once the clock is held it shows
// exactly the frame of the program's readings, each pixel a whole block.
TEST_P(ScaledDesktopTest, TheClientAreaIsScaleTimes400AndShowsTheExactFrameInWholeBlocks) {
  const TDesktopCase& c = GetParam();
  Session = std::make_shared<TXSession>(true);
  ASSERT_NO_FATAL_FAILURE(SetResources(*Session, c.Resources));
  std::map<std::string, std::string> env = {{"LD_PRELOAD", SELVANE_HELD_CLOCK}, {"SELVANE_CLOCK_LOG", Log()}};
  // (An empty value removes the variable, should the tests run with one.)
  env["GDK_SCALE"] = c.GdkScale ? c.GdkScale : "";
  ASSERT_NO_FATAL_FAILURE(Launch(true, {}, env));
  const int side = c.Scale * ClientWidth;
  TXSession::TGeometry g = Session->Geometry(Window);
  EXPECT_EQ(g.Width, side);
  EXPECT_EQ(g.Height, side);
  const TRun hints = Session->Run({"xprop", "-id", std::to_string(Window), "WM_NORMAL_HINTS"});
  const std::string fixed = std::to_string(side) + " by " + std::to_string(side);
  EXPECT_NE(hints.Out.find("minimum size: " + fixed), std::string::npos) << hints.Out;
  EXPECT_NE(hints.Out.find("maximum size: " + fixed), std::string::npos) << hints.Out;
  std::optional<TXSession::TFrame> frame;
  EXPECT_TRUE(WaitUntil(
      [&] {
        frame = Session->FrameExtents(Window);
        g = Session->Geometry(Window);
        if (!frame) return false;
        const int width = frame->Left + g.Width + frame->Right, height = frame->Top + g.Height + frame->Bottom;
        return std::abs(2 * (g.X - frame->Left) + width - ScreenWidth) <= 2 &&
               std::abs(2 * (g.Y - frame->Top) + height - ScreenHeight) <= 2;
      },
      10s))
      << "client area at " << g.X << "," << g.Y << ", not centred";

  // The animation under way, so the clock stops in the middle of it.
  TImage first;
  ASSERT_TRUE(WaitUntil([&] { return LitPixels(first = Client()) >= 1000; }, 10s)) << "the window stayed dark";
  ASSERT_TRUE(WaitUntil([&] { return ChangedPixels(Client(), first) >= 50; }, 10s)) << "the picture stood still";
  const auto held = Hold();
  ASSERT_TRUE(held);
  EXPECT_TRUE(ShowsFrameInClientArea(*held, 5s, c.Scale));
  EXPECT_TRUE(App.Running()) << Stderr();
  EXPECT_EQ(Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ScaledDesktopTest,
    ::testing::Values(TDesktopCase{"XftDpi192", "Xft.dpi:\t192\n", nullptr, 2},
                      TDesktopCase{"XftDpi144AmongOtherResources",
                                   "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", nullptr, 2},
                      TDesktopCase{"XftDpi120", "Xft.dpi:\t120\n", nullptr, 1},
                      TDesktopCase{"GdkScale2", nullptr, "2", 2},
                      TDesktopCase{"GdkScale1WinsOverXftDpi192", "Xft.dpi:\t192\n", "1", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// A screen of 8-bit colour cannot show the picture: one line says so and the
// program ends with exit code 1, before any window or box appears; the same
// as a screen saver, on the root window or on a window given.
TEST(PaletteScreenTest, SaysSoInOneLineAndExitsWithOne) {
  TXSession session(false, {8, true});
  const std::string cover = std::to_string(session.Cover(0, 0, 320, 240));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--root"}, {"--window-id", cover}}) {
    std::vector<std::string> argv = {SELVANE_BINARY};
    argv.insert(argv.end(), options.begin(), options.end());
    SCOPED_TRACE(testing::PrintToString(argv));
    TProcess app = session.Start(argv, "selvane");
    const auto code = app.Wait(20s);
    const std::string err = session.ReadFile("selvane.err");
    ASSERT_TRUE(code) << "selvane kept running on an 8-bit screen";
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(err.rfind("selvane: ", 0), 0u) << err;
    EXPECT_NE(err.find("8-bit colour"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(session.Run({"xdotool", "search", "--name", "^Selvane$"}).Code, 0) << "a window appeared";
  }
}

}  // namespace
}  // namespace selvane::e2e
