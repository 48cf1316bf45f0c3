// The SDL backend itself on SDL's dummy video driver: a real window surface
// to fill and read back, no display, and no event source but the SDL events a
// test pushes, which the backend must hand on as the toolkit's events. What
// the backend hands to the display is recorded on its way into SDL.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_keys.h"
#include "tests/support/sdl_surface.h"

namespace {

// The hand-overs of the test running now, in order; none when null.
std::vector<std::vector<SDL_Rect>>* HandOvers = nullptr;

// The windows destroyed while Destroying is set, by their SDL window ID.
std::vector<Uint32> Destroyed;
bool Destroying = false;

}  // namespace

// Windows going, seen before SDL destroys them.
extern "C" void SDL_DestroyWindow(SDL_Window* window) {
  using TDestroy = void (*)(SDL_Window*);
  static const auto real = reinterpret_cast<TDestroy>(dlsym(RTLD_NEXT, "SDL_DestroyWindow"));
  if (Destroying) Destroyed.push_back(SDL_GetWindowID(window));
  real(window);
}

// The backend's way to the display, seen before SDL takes it.
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  using TUpdate = int (*)(SDL_Window*, const SDL_Rect*, int);
  static const auto real = reinterpret_cast<TUpdate>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  if (HandOvers) HandOvers->emplace_back(rects, rects + count);
  return real(window, rects, count);
}

namespace selvane::platform::sdl {
namespace {

using selvane::testing::OpenDummyBackend;
using selvane::testing::SurfacePixel;

// Records what the backend hands out; can answer as the toolkit does.
struct TRecordingSink final : TEventSink {
  std::vector<TEvent> Events;
  // Called with each event before it is recorded; may change it.
  std::function<bool(TEvent&)> Answer;

  bool HandleEvent(TEvent& event) override {
    const bool more = Answer ? Answer(event) : true;
    Events.push_back(event);
    return more;
  }
};

class SdlBackendTest : public ::testing::Test {
 public:
  void SetUp() override {
    Backend = OpenDummyBackend(Sink, "Probe", Window);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void TearDown() override {
    Backend.reset();
    HandOvers = nullptr;
  }

  // From now on every hand-over to the display is recorded in Shown.
  void RecordHandOvers() { HandOvers = &Shown; }

  // Whether a recorded hand-over covers the pixel.
  static bool Covers(const std::vector<SDL_Rect>& handOver, int x, int y) {
    for (const SDL_Rect& r : handOver) {
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    }
    return false;
  }

  SDL_Window* SdlWindow() const { return SDL_GetWindowFromID(Window); }
  TColor PixelAt(int x, int y) const { return SurfacePixel(SdlWindow(), x, y); }

  void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint32 window = 0) const {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window ? window : Window;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }

  void PushWindowEvent(Uint8 what, Uint32 window = 0) const {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window ? window : Window;
    event.window.event = what;
    SDL_PushEvent(&event);
  }

  static void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }

  TRecordingSink Sink;
  std::unique_ptr<TBackend> Backend;
  TWindowHandle Window = 0;
  std::vector<std::vector<SDL_Rect>> Shown;
};

TEST_F(SdlBackendTest, TheWindowIsMadeHiddenWithAFixedSizeAndShownWhenAsked) {
  ASSERT_NE(SdlWindow(), nullptr);
  const Uint32 flags = SDL_GetWindowFlags(SdlWindow());
  EXPECT_NE(flags & SDL_WINDOW_HIDDEN, 0u);
  EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_STREQ(SDL_GetWindowTitle(SdlWindow()), "Probe");
  int width = 0, height = 0;
  SDL_GetWindowSize(SdlWindow(), &width, &height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
  Backend->ShowWindow(Window, true);
  EXPECT_NE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_SHOWN, 0u);
  Backend->ShowWindow(Window, false);
  EXPECT_NE(SDL_GetWindowFlags(SdlWindow()) & SDL_WINDOW_HIDDEN, 0u);
}

TEST_F(SdlBackendTest, FillsTakeTheirColourOnExactlyTheirPixels) {
  Backend->FillRect(Window, TRect{0, 0, 400, 400}, 0x00123456);
  // A desktop colour: window text, which is black.
  Backend->FillRect(Window, TRect{0, 0, 400, 400}, clWindowText);
  // 0x00BBGGRR: red in the lowest byte.
  Backend->FillRect(Window, TRect{10, 20, 13, 21}, 0x00E0FFFF);
  EXPECT_TRUE(Backend->Flush(Window));

  EXPECT_EQ(PixelAt(10, 20), 0x00E0FFFF);
  EXPECT_EQ(PixelAt(12, 20), 0x00E0FFFF);
  // Right and Bottom are exclusive.
  EXPECT_EQ(PixelAt(13, 20), clBlack);
  EXPECT_EQ(PixelAt(10, 21), clBlack);
  EXPECT_EQ(PixelAt(9, 20), clBlack);
  EXPECT_EQ(PixelAt(10, 19), clBlack);

  Backend->FillRect(Window, TRect{0, 399, 401, 400}, 0x000000FF);
  EXPECT_EQ(PixelAt(0, 399), 0x000000FF);
  EXPECT_EQ(PixelAt(399, 399), 0x000000FF);
}

TEST_F(SdlBackendTest, FillsOutsideTheClientAreaAreLeftOutWithoutError) {
  Backend->FillRect(Window, TRect{0, 0, 400, 400}, clBlack);
  EXPECT_NO_THROW(Backend->FillRect(Window, TRect{400, 0, 401, 1}, clWhite));
  EXPECT_NO_THROW(Backend->FillRect(Window, TRect{0, 400, 401, 401}, clWhite));
  EXPECT_NO_THROW(Backend->FillRect(Window, TRect{-5, -5, 0, 0}, clWhite));
  EXPECT_TRUE(Backend->Flush(Window));
  EXPECT_EQ(PixelAt(399, 0), clBlack);
  EXPECT_EQ(PixelAt(0, 399), clBlack);
}

// A monitor shows no more than its refresh rate (60 Hz where the display does
// not tell, as the dummy driver does not): however often frames are flushed,
// the display is handed at most one picture a refresh, the first at once.
TEST_F(SdlBackendTest, FlushesReachTheDisplayAtMostOnceARefresh) {
  RecordHandOvers();
  Backend->FillRect(Window, TRect{0, 0, 1, 1}, clWhite);
  EXPECT_TRUE(Backend->Flush(Window));
  ASSERT_EQ(Shown.size(), 1u) << "the first picture waited";
  EXPECT_TRUE(Covers(Shown[0], 0, 0));

  // Flushes far more often than the display refreshes, for long enough to
  // span several refreshes however the machine is loaded.
  using TClock = std::chrono::steady_clock;
  const auto start = TClock::now();
  int flushes = 0;
  while (TClock::now() - start < std::chrono::milliseconds(120) || flushes < 1000) {
    Backend->FillRect(Window, TRect{flushes % 400, 7, flushes % 400 + 1, 8}, static_cast<TColor>(flushes));
    EXPECT_TRUE(Backend->Flush(Window));
    ++flushes;
  }
  const double refreshes = std::chrono::duration<double>(TClock::now() - start).count() * 60;
  EXPECT_LE(static_cast<double>(Shown.size() - 1), refreshes + 1) << flushes << " flushes";
  EXPECT_LT(Shown.size(), static_cast<std::size_t>(flushes));
}

// The last frame's changes reach the display even when no frame follows: the
// loop's wait ends when they are due.
TEST_F(SdlBackendTest, WhatIsHeldBackReachesTheDisplayWithoutAnotherFrame) {
  RecordHandOvers();
  Backend->FillRect(Window, TRect{0, 0, 400, 400}, clBlack);
  ASSERT_TRUE(Backend->Flush(Window));
  // A flush that is held back: one within a refresh of the last hand-over.
  std::size_t before = 0;
  bool heldBack = false;
  for (int tries = 0; tries < 100 && !heldBack; ++tries) {
    before = Shown.size();
    Backend->FillRect(Window, TRect{10, 20, 30, 21}, clWhite);
    ASSERT_TRUE(Backend->Flush(Window));
    heldBack = Shown.size() == before;
  }
  ASSERT_TRUE(heldBack) << "no flush was ever held back";

  // No timer runs and no event comes: only the held-back picture can end the
  // loop's waits. Should it never go, a watchdog ends the wait after a long
  // while.
  std::atomic<bool> woken = false;
  std::jthread watchdog([&woken](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    stopped.wait_for(lock, stop, std::chrono::seconds(20), [] { return false; });
    if (stop.stop_requested()) return;
    woken = true;
    SDL_Event nudge{};
    nudge.type = SDL_USEREVENT;
    SDL_PushEvent(&nudge);
  });
  while (Shown.size() == before && !woken) Backend->WaitEvents(-1);
  watchdog.request_stop();
  watchdog.join();
  EXPECT_FALSE(woken) << "the loop slept past the held-back picture";
  ASSERT_EQ(Shown.size(), before + 1);
  EXPECT_TRUE(Covers(Shown.back(), 10, 20));
  EXPECT_TRUE(Covers(Shown.back(), 29, 20));
  EXPECT_EQ(PixelAt(15, 20), clWhite);
  // Nothing else is due: no round hands over anything more.
  Backend->WaitEvents(30);
  EXPECT_EQ(Shown.size(), before + 1);
}

// After an exposure the cleared background and the picture drawn after it go
// to the display at once, whenever the last picture went.
TEST_F(SdlBackendTest, AnExposureAndThePictureAfterItReachTheDisplayAtOnce) {
  RecordHandOvers();
  Backend->FillRect(Window, TRect{0, 0, 400, 400}, clWhite);
  ASSERT_TRUE(Backend->Flush(Window));
  ASSERT_EQ(Shown.size(), 1u);

  Sink.Answer = [this](TEvent& event) {
    // As the toolkit paints: the background, brought to the screen.
    if (event.Kind == TEventKind::Exposure) {
      Backend->FillRect(Window, TRect{0, 0, 1 << 20, 1 << 20}, clBlack);
      EXPECT_TRUE(Backend->Flush(Window));
    }
    return true;
  };
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  Backend->WaitEvents(0);
  ASSERT_EQ(Shown.size(), 2u) << "the background waited";
  EXPECT_TRUE(Covers(Shown[1], 0, 0));
  EXPECT_TRUE(Covers(Shown[1], 399, 399));

  Backend->FillRect(Window, TRect{100, 200, 300, 201}, clWhite);
  ASSERT_TRUE(Backend->Flush(Window));
  ASSERT_EQ(Shown.size(), 3u) << "the picture after the exposure waited";
  EXPECT_TRUE(Covers(Shown[2], 100, 200));
  EXPECT_TRUE(Covers(Shown[2], 299, 200));
}

// A window made larger than its client area (a window manager may make even
// a fixed window fullscreen) shows the client area centred; a fill of the
// whole client area is the background and covers the margins too. Its new
// surface reaches the display whole.
TEST_F(SdlBackendTest, AWindowMadeLargerShowsTheClientAreaCentredOnTheBackground) {
  RecordHandOvers();
  Backend->FillRect(Window, TRect{0, 0, 400, 400}, clWhite);
  ASSERT_TRUE(Backend->Flush(Window));
  SDL_SetWindowSize(SdlWindow(), 600, 500);
  Backend->WaitEvents(0);
  // What was drawn before went with the old surface.
  Backend->FillRect(Window, TRect{0, 0, 1, 1}, clWhite);
  EXPECT_FALSE(Backend->Flush(Window));

  constexpr TColor Background = 0x000000FF, Corner = 0x00FF0000, Edge = 0x0000FF00;
  Backend->FillRect(Window, TRect{0, 0, 1 << 20, 1 << 20}, Background);
  Backend->FillRect(Window, TRect{0, 0, 1, 1}, Corner);
  // Column and row 400 lie outside the client area, on the window or not.
  Backend->FillRect(Window, TRect{399, 399, 401, 401}, Edge);
  Shown.clear();
  EXPECT_TRUE(Backend->Flush(Window));

  struct TProbe {
    int X, Y;
    TColor Color;
  };
  for (const TProbe& p : {TProbe{0, 0, Background}, TProbe{599, 499, Background}, TProbe{100, 50, Corner},
                          TProbe{99, 50, Background}, TProbe{100, 49, Background}, TProbe{499, 449, Edge},
                          TProbe{500, 449, Background}, TProbe{499, 450, Background}, TProbe{500, 450, Background}}) {
    EXPECT_EQ(PixelAt(p.X, p.Y), p.Color) << p.X << "," << p.Y;
  }
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_TRUE(Covers(Shown[0], 0, 0));
  EXPECT_TRUE(Covers(Shown[0], 599, 499));
}

TEST(SdlKeyMapTest, OnlyTheEscapeKeyGivesTwentySeven) {
  auto check = [](SDL_Keycode key) {
    if (key == SDLK_ESCAPE) {
      EXPECT_EQ(VirtualKeyOf(key), 27);
    } else {
      EXPECT_NE(VirtualKeyOf(key), 27) << "key code " << key;
    }
  };
  for (SDL_Keycode key = 0; key < 0x10000; ++key) check(key);
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) check(SDL_SCANCODE_TO_KEYCODE(scancode));
}

TEST_F(SdlBackendTest, SdlEventsBecomeTheToolkitsWithTheModifiersOfTheirEvent) {
  PushKey(SDLK_ESCAPE, KMOD_LSHIFT);
  PushKey(SDLK_a, KMOD_RCTRL);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_F4);            // F4 alone closes nothing
  PushKey(SDLK_x, KMOD_LALT);  // nor does Alt with another key
  PushKey(SDLK_UNKNOWN);       // no virtual key: not handed out
  PushKey(SDLK_SPACE, KMOD_SHIFT | KMOD_ALT | KMOD_CTRL);
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  PushWindowEvent(SDL_WINDOWEVENT_MOVED);  // nothing the toolkit handles
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE, Window + 100);  // no window of ours
  PushQuit();
  Backend->WaitEvents(0);

  struct TExpected {
    TEventKind Kind;
    std::uint16_t Key;
    TShiftState Shift;
  };
  const std::vector<TExpected> expected = {
      {TEventKind::KeyDown, 27, {true, false, false}},
      {TEventKind::KeyDown, 'A', {false, false, true}},
      {TEventKind::KeyDown, 13, {}},
      {TEventKind::KeyDown, 115, {}},
      {TEventKind::KeyDown, 'X', {false, true, false}},
      {TEventKind::KeyDown, 32, {true, true, true}},
      {TEventKind::Exposure, 0, {}},
      {TEventKind::CloseRequest, 0, {}},
      {TEventKind::Quit, 0, {}},
  };
  ASSERT_EQ(Sink.Events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TEvent& e = Sink.Events[i];
    EXPECT_EQ(e.Kind, expected[i].Kind) << i;
    EXPECT_EQ(e.Key, expected[i].Key) << i;
    EXPECT_EQ(e.Shift, expected[i].Shift) << i;
    if (e.Kind != TEventKind::Quit) {
      EXPECT_EQ(e.Window, Window) << i;
    }
  }
}

// Alt+F4 without a window manager comes as keys: the window closes after the
// key's handler, unless the handler took the key.
struct TAltF4Case {
  const char* Name;
  Uint16 Mod;
  std::uint16_t KeyLeft;  // what the handler leaves
  bool Closes;
};

void PrintTo(const TAltF4Case& c, std::ostream* out) { *out << c.Name; }

class SdlAltF4Test : public SdlBackendTest, public ::testing::WithParamInterface<TAltF4Case> {};

TEST_P(SdlAltF4Test, ClosesTheWindowAfterTheKeyUnlessItsHandlerTookIt) {
  Sink.Answer = [](TEvent& event) {
    if (event.Kind == TEventKind::KeyDown) event.Key = GetParam().KeyLeft;
    return true;
  };
  PushKey(SDLK_F4, GetParam().Mod);
  Backend->WaitEvents(0);
  ASSERT_EQ(Sink.Events.size(), GetParam().Closes ? 2u : 1u);
  EXPECT_EQ(Sink.Events[0].Kind, TEventKind::KeyDown);
  if (GetParam().Closes) {
    EXPECT_EQ(Sink.Events[1].Kind, TEventKind::CloseRequest);
    EXPECT_EQ(Sink.Events[1].Window, Window);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, SdlAltF4Test,
                         ::testing::Values(TAltF4Case{"AltF4", KMOD_LALT, vkF4, true},
                                           TAltF4Case{"RightAltF4", KMOD_RALT | KMOD_NUM, vkF4, true},
                                           TAltF4Case{"TakenByTheHandler", KMOD_LALT, 0, false},
                                           TAltF4Case{"ChangedByTheHandler", KMOD_LALT, vkEscape, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SdlBackendTest, ARoundHandsOutThePendingEventsFirstThenOneDueTimer) {
  ASSERT_TRUE(Backend->StartTimer(7, 1));
  ASSERT_TRUE(Backend->StartTimer(8, 60000));
  SDL_Delay(5);  // five periods of timer 7
  for (int i = 0; i < 3; ++i) PushKey(SDLK_SPACE);
  Backend->WaitEvents(0);
  ASSERT_EQ(Sink.Events.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Sink.Events[i].Kind, TEventKind::KeyDown);
  EXPECT_EQ(Sink.Events[3].Kind, TEventKind::Timer);
  EXPECT_EQ(Sink.Events[3].Timer, 7u);

  // Once the toolkit says the program ends, the round hands out no more.
  Sink.Events.clear();
  Sink.Answer = [](TEvent&) { return false; };
  SDL_Delay(5);
  PushKey(SDLK_SPACE);
  PushKey(SDLK_SPACE);
  Backend->WaitEvents(0);
  EXPECT_EQ(Sink.Events.size(), 1u);

  // A stopped timer is not due, however long the wait.
  Sink.Events.clear();
  Sink.Answer = nullptr;
  Backend->StopTimer(7);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  Backend->WaitEvents(20);
  EXPECT_TRUE(Sink.Events.empty());
}

TEST_F(SdlBackendTest, TheClockCountsMillisecondsSinceBootAndTheResolutionRequestSucceeds) {
  // Since boot, suspend included: the boot-time clock, its low 32 bits.
  auto bootMs = [] {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
  };
  const std::uint32_t before = bootMs();
  const std::uint32_t reading = Backend->Milliseconds();
  const std::uint32_t after = bootMs();
  // Unsigned differences: right across the 32-bit wrap too.
  EXPECT_LE(reading - before, after - before);
  SDL_Delay(20);
  EXPECT_GE(Backend->Milliseconds() - reading, 20u);
  EXPECT_EQ(Backend->RequestTimerResolution(1), 0u);
  EXPECT_NE(Backend->RequestTimerResolution(0), 0u);
}

TEST_F(SdlBackendTest, AfterTheEndWindowsAreGoneAndDestroyingThemDoesNothing) {
  Destroyed.clear();
  Destroying = true;
  const Uint32 id = SDL_GetWindowID(SdlWindow());
  ASSERT_NE(id, 0u);
  Backend->Close();
  // On a driver other than X11 the windows go at the end, and SDL with them.
  EXPECT_EQ(Destroyed, std::vector<Uint32>{id});
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_THROW(Backend->FillRect(Window, TRect{0, 0, 1, 1}, clWhite), EOutOfResources);
  Backend->DestroyWindow(Window);
  Backend->Close();
  EXPECT_EQ(Destroyed.size(), 1u) << "a window was destroyed twice";
  Destroying = false;
}

}  // namespace
}  // namespace selvane::platform::sdl
