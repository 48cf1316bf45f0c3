// The event loop's dispatch under SDL's dummy video driver, with events
// pushed into SDL's queue as the display would deliver them.
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/keys.h"
#include "sdl_dummy.h"

namespace selvane::platform::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using DispatchTest = DummyVideoTest;

TEST_F(DispatchTest, ShowRaisesOnShowWhileHiddenThenShowsTheWindow) {
  ArmWatchdog();
  bool hiddenDuringShow = false;
  bool shownAfterwards = false;
  Form->OnShow = [&](TObject* sender) {
    EXPECT_EQ(sender, Form);
    hiddenDuringShow = (SDL_GetWindowFlags(Window()) & SDL_WINDOW_HIDDEN) != 0;
    PushKey(SDLK_a);
  };
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    shownAfterwards = (SDL_GetWindowFlags(Window()) & SDL_WINDOW_SHOWN) != 0 && Form->Visible();
    Form->Close();
  };
  Application->Run();
  EXPECT_TRUE(hiddenDuringShow);
  EXPECT_TRUE(shownAfterwards);
}

TEST_F(DispatchTest, PendingInputGoesFirstAndOnlyOneTimerEventFollows) {
  ArmWatchdog();
  TTimer timer(*Form);
  std::string order;
  timer.SetInterval(1);
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    order += 'T';
    Form->Close();
  };
  Form->OnShow = [&](TObject*) {
    timer.SetEnabled(true);
    for (int i = 0; i < 10; ++i) PushKey(SDLK_SPACE);
  };
  // Ten keys take 50 ms, fifty periods of the timer: it is still due once.
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    order += 'K';
    std::this_thread::sleep_for(5ms);
  };
  Application->Run();
  EXPECT_EQ(order, "KKKKKKKKKKT");
}

TEST_F(DispatchTest, ALateTimerFiresOnceThenKeepsItsPeriod) {
  ArmWatchdog();
  TTimer timer(*Form);
  std::vector<Clock::time_point> ticks;
  timer.SetInterval(30);
  timer.OnTimer = [&](TObject*) {
    ticks.push_back(Clock::now());
    // The first tick overruns seven periods.
    if (ticks.size() == 1) std::this_thread::sleep_for(210ms);
    if (ticks.size() == 6) Form->Close();
  };
  Form->OnShow = [&](TObject*) { timer.SetEnabled(true); };
  Application->Run();
  ASSERT_EQ(ticks.size(), 6u);
  // Queued timer events would come back to back after the long tick; a
  // single pending one comes at once and the period counts on from there.
  EXPECT_GE(ticks[1] - ticks[0], 210ms);
  for (std::size_t i = 2; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i] - ticks[i - 1], 25ms) << "tick " << i;
  }
}

TEST_F(DispatchTest, ErrorsInHandlersAreReportedAndTheLoopGoesOn) {
  ArmWatchdog();
  Application->Title = "Selvane";
  TTimer timer(*Form);
  int ticks = 0;
  timer.SetInterval(1);
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    if (ticks == 1) throw EOutOfResources("描画できません");
    if (ticks == 2) throw std::runtime_error("plain failure.");
    if (ticks == 3) PushKey(SDLK_b);
  };
  bool keySeen = false;
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    if (!keySeen) {
      keySeen = true;
      PushKey(SDLK_c);
      throw EToolkitError("key failed");
    }
    Form->Close();
  };
  Form->OnShow = [&](TObject*) { timer.SetEnabled(true); };
  Application->Run();

  EXPECT_GE(ticks, 3);
  ASSERT_EQ(System.Boxes.size(), 3u);
  const std::vector<std::string> texts = {"描画できません.", "plain failure.", "key failed."};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(System.Boxes[i].Caption, "Selvane");
    EXPECT_EQ(System.Boxes[i].Text, texts[i]);
    EXPECT_EQ(System.Boxes[i].Type, mtError);
    EXPECT_EQ(System.Boxes[i].Buttons, std::vector<std::string>{"OK"});
  }
  EXPECT_TRUE(timer.Enabled());
}

TEST_F(DispatchTest, AnErrorInTheShowEventIsReportedAndTheWindowShowsAsUsual) {
  ArmWatchdog();
  bool shown = false;
  Form->OnShow = [&](TObject*) {
    PushKey(SDLK_ESCAPE);
    throw EOutOfResources(std::string(TimerUnavailableMessage));
  };
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    shown = Form->Visible();
    Form->Close();
  };
  Application->Run();
  ASSERT_EQ(System.Boxes.size(), 1u);
  EXPECT_EQ(System.Boxes[0].Text, "タイマーを取得できません.");
  EXPECT_TRUE(shown);
}

TEST_F(DispatchTest, ExposureClearsToTheFormColourBeforeThePaintEvent) {
  ArmWatchdog();
  Form->Color = 0x00302010;
  TColor atPaint[2] = {-1, -1};
  int paints = 0;
  Form->OnShow = [&](TObject*) {
    Form->Canvas.Brush.Color = clWhite;
    Form->Canvas.FillRect(TRect{0, 0, 400, 400});
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  };
  Form->OnPaint = [&](TObject* sender) {
    EXPECT_EQ(sender, Form);
    atPaint[0] = PixelAt(0, 0);
    atPaint[1] = PixelAt(399, 399);
    if (++paints == 1) Form->Close();
  };
  Application->Run();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(atPaint[0], 0x00302010);
  EXPECT_EQ(atPaint[1], 0x00302010);
}

// Every way of closing ends the loop after exactly one close event, and
// nothing queued behind the close is handed out.
struct TCloseCase {
  const char* Name;
  void (*Push)(const DummyVideoTest&);
  int KeysBeforeClose;
};

void PrintTo(const TCloseCase& c, std::ostream* out) { *out << c.Name; }

class CloseTest : public DummyVideoTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(CloseTest, EndsTheLoopWithOneCloseEvent) {
  ArmWatchdog();
  int closes = 0;
  int keys = 0;
  Form->OnClose = [&](TObject* sender, TCloseAction& action) {
    EXPECT_EQ(sender, Form);
    EXPECT_EQ(action, caHide);
    ++closes;
  };
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++keys; };
  Form->OnShow = [&](TObject*) {
    GetParam().Push(*this);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    PushKey(SDLK_x);
    PushQuit();
  };
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(keys, GetParam().KeysBeforeClose);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest,
                         ::testing::Values(
                             // The close box (and a window manager's Alt+F4),
                             // followed by SDL's quit for the last window.
                             TCloseCase{"CloseBox",
                                        [](const DummyVideoTest& t) {
                                          t.PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
                                          t.PushQuit();
                                        },
                                        0},
                             // SIGINT and SIGTERM arrive as a quit alone.
                             TCloseCase{"Signal", [](const DummyVideoTest&) { DummyVideoTest::PushQuit(); }, 0},
                             // Alt+F4 as keys, with no window manager to take it.
                             TCloseCase{"AltF4", [](const DummyVideoTest& t) { t.PushKey(SDLK_F4, KMOD_LALT); }, 1},
                             TCloseCase{"RightAltF4",
                                        [](const DummyVideoTest& t) { t.PushKey(SDLK_F4, KMOD_RALT | KMOD_NUM); }, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DispatchTest, KeysCarryVirtualCodesAndTheModifiersOfTheirEvent) {
  ArmWatchdog();
  struct TSeen {
    std::uint16_t Key;
    TShiftState Shift;
  };
  std::vector<TSeen> seen;
  int closes = 0;
  Form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  Form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
    seen.push_back({key, shift});
    if (seen.size() == 6) Form->Close();
  };
  Form->OnShow = [&](TObject*) {
    PushKey(SDLK_ESCAPE, KMOD_LSHIFT);
    PushKey(SDLK_a, KMOD_RCTRL);
    PushKey(SDLK_RETURN);
    PushKey(SDLK_F4);            // F4 alone closes nothing
    PushKey(SDLK_x, KMOD_LALT);  // nor does Alt with another key
    PushKey(SDLK_UNKNOWN);       // no virtual key: not handed out
    PushKey(SDLK_SPACE, KMOD_SHIFT | KMOD_ALT | KMOD_CTRL);
  };
  Application->Run();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].Key, 27);
  EXPECT_EQ(seen[0].Shift, (TShiftState{true, false, false}));
  EXPECT_EQ(seen[1].Key, 'A');
  EXPECT_EQ(seen[1].Shift, (TShiftState{false, false, true}));
  EXPECT_EQ(seen[2].Key, 13);
  EXPECT_EQ(seen[3].Key, 115);
  EXPECT_EQ(seen[4].Key, 'X');
  EXPECT_EQ(seen[4].Shift, (TShiftState{false, true, false}));
  EXPECT_EQ(seen[5].Key, 32);
  EXPECT_EQ(seen[5].Shift, (TShiftState{true, true, true}));
  EXPECT_EQ(closes, 1);
}

TEST(KeyMapTest, OnlyTheEscapeKeyGivesTwentySeven) {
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

}  // namespace
}  // namespace selvane::platform::testing
