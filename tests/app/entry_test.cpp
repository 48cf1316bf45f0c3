// The whole program on the SDL backend with SDL's dummy video driver, its
// clock, timer-resolution request and boxes replaced: its start-up failure, a
// run ended by Esc or by a stop signal, and no display at all.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "tests/support/forwarding_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/sdl_surface.h"

namespace selvane {
namespace {

struct TEntryFakes {
  std::uint32_t PeriodResult = 0;
  int ClockReads = 0;
  std::vector<platform::TMessageBoxRequest> Boxes;
  std::function<void(int)> OnClockRead;
  std::unique_ptr<platform::TBackend> Sdl = platform::sdl::MakeSdlBackend();
  platform::testing::TForwardingBackend System{*Sdl};

  TEntryFakes() {
    System.RequestResolution = [this](std::uint32_t) { return PeriodResult; };
    System.Clock = [this] {
      ++ClockReads;
      if (OnClockRead) OnClockRead(ClockReads);
      return 100000u + 40u * static_cast<std::uint32_t>(ClockReads);
    };
    System.MessageBox = [this](const platform::TMessageBoxRequest& box) {
      Boxes.push_back(box);
      return 0;
    };
  }
};

// The program's one window, found by its title.
SDL_Window* SelvaneWindow() {
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && std::string(SDL_GetWindowTitle(window)) == "Selvane") return window;
  }
  return nullptr;
}

TEST(EntryTest, ARefusedResolutionEndsWithExitCodeZeroAndNoFrame) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  TEntryFakes fakes;
  fakes.PeriodResult = 1;
  const TRunResult result = RunSelvane(fakes.System);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Signal, 0);
  ASSERT_EQ(fakes.Boxes.size(), 1u);
  EXPECT_EQ(fakes.Boxes[0].Caption, "エラー");
  EXPECT_EQ(fakes.Boxes[0].Text, "timeBeginPeriodでエラー発生");
  EXPECT_EQ(fakes.Boxes[0].Buttons, std::vector<std::string>{"OK"});
  // No frame: the clock is read first by a prepared scene and by every tick.
  EXPECT_EQ(fakes.ClockReads, 0);
}

TEST(EntryTest, TheWindowShowsTheGalaxyAndEscEndsWithExitCodeZero) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  TEntryFakes fakes;
  Uint32 centre = 0, corner = 0;
  int width = 0, height = 0;
  fakes.OnClockRead = [&](int reads) {
    // Read 1 is start-up; read 4 starts the third frame, after two have
    // been presented.
    if (reads != 4) return;
    SDL_Window* window = SelvaneWindow();
    ASSERT_NE(window, nullptr);
    SDL_GetWindowSize(window, &width, &height);
    centre = selvane::testing::SurfacePixel(window, 205, 200);
    corner = selvane::testing::SurfacePixel(window, 0, 0);
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.windowID = SDL_GetWindowID(window);
    esc.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&esc);
  };
  const TRunResult result = RunSelvane(fakes.System);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_TRUE(fakes.Boxes.empty());
  EXPECT_EQ(fakes.ClockReads, 4);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
  EXPECT_EQ(centre, 0x00E0FFFFu);  // the core
  EXPECT_EQ(corner, 0x00000000u);
}

TEST(EntryTest, WithoutADisplayItSaysSoInOneLineAndExitsWithOne) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  TEntryFakes fakes;
  ::testing::internal::CaptureStderr();
  const int code = RunSelvane(fakes.System).ExitCode;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err.rfind("selvane: no display to open the window on (", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_TRUE(fakes.Boxes.empty());
}

// A stop signal ends the program cleanly, through the window's close, and
// the run tells which signal it was, for the process to end by it; also while
// the start-up box is up, which is then the real box of the backend.
struct TSignalCase {
  const char* Name;
  int Signal;
  bool WhileStartUpBoxIsUp;
};

void PrintTo(const TSignalCase& c, std::ostream* out) { *out << c.Name; }

class EntrySignalTest : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(EntrySignalTest, EndsCleanlyAndNamesTheSignal) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  TEntryFakes fakes;
  const TSignalCase& c = GetParam();
  if (c.WhileStartUpBoxIsUp) {
    // The signal comes before the box, whose loop finds it at once.
    fakes.System.RequestResolution = [&c](std::uint32_t) {
      raise(c.Signal);
      return 1u;
    };
    fakes.System.MessageBox = nullptr;
  } else {
    fakes.OnClockRead = [&c](int reads) {
      if (reads == 3) raise(c.Signal);
    };
  }
  const TRunResult result = RunSelvane(fakes.System);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Signal, c.Signal);
  if (!c.WhileStartUpBoxIsUp) {
    EXPECT_GE(fakes.ClockReads, 3);
    // No tick after the one that saw the signal come.
    EXPECT_LE(fakes.ClockReads, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EntrySignalTest,
                         ::testing::Values(TSignalCase{"SIGINT", SIGINT, false}, TSignalCase{"SIGTERM", SIGTERM, false},
                                           TSignalCase{"SIGHUP", SIGHUP, false},
                                           TSignalCase{"SIGTERMWhileTheBoxIsUp", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace selvane
