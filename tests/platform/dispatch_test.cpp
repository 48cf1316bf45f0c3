// The event loop's dispatch on the fake backend: events queued as a window
// system would deliver them, time moved on by the loop's own waiting and by
// handlers that stand for slow work.
#include <signal.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/keys.h"
#include "tests/platform/toolkit_fixture.h"

namespace selvane::platform::testing {
namespace {

using DispatchTest = ToolkitTest;

TEST_F(DispatchTest, ShowRaisesOnShowWhileHiddenThenShowsTheWindow) {
  ArmWatchdog();
  bool hiddenDuringShow = false;
  bool shownAfterwards = false;
  Form->OnShow = [&](TObject* sender) {
    EXPECT_EQ(sender, Form);
    hiddenDuringShow = !Window().Visible && !Form->Visible();
    PushKey('A');
  };
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    shownAfterwards = Window().Visible && Form->Visible();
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
    for (int i = 0; i < 10; ++i) PushKey(vkSpace);
  };
  // Ten keys take 50 ms, fifty periods of the timer: it is still due once.
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    order += 'K';
    Backend.Clock += 5;
  };
  Application->Run();
  EXPECT_EQ(order, "KKKKKKKKKKT");
}

TEST_F(DispatchTest, ALateTimerFiresOnceThenKeepsItsPeriod) {
  ArmWatchdog();
  TTimer timer(*Form);
  std::vector<std::uint32_t> ticks;
  timer.SetInterval(30);
  timer.OnTimer = [&](TObject*) {
    ticks.push_back(Backend.Clock);
    // The first tick overruns seven periods.
    if (ticks.size() == 1) Backend.Clock += 210;
    if (ticks.size() == 6) Form->Close();
  };
  Form->OnShow = [&](TObject*) { timer.SetEnabled(true); };
  const std::uint32_t start = Backend.Clock;
  Application->Run();
  // Queued timer events would come back to back after the long tick; the
  // single pending one comes at once and the period counts on from there.
  ASSERT_EQ(ticks.size(), 6u);
  EXPECT_EQ(ticks[0] - start, 30u);
  const std::vector<std::uint32_t> gaps = {ticks[1] - ticks[0], ticks[2] - ticks[1], ticks[3] - ticks[2],
                                           ticks[4] - ticks[3], ticks[5] - ticks[4]};
  EXPECT_EQ(gaps, (std::vector<std::uint32_t>{210, 30, 30, 30, 30}));
}

TEST_F(DispatchTest, ErrorsInHandlersAreReportedAndTheLoopGoesOn) {
  ArmWatchdog();
  Application->Title = "Selvane";
  TTimer timer(*Form);
  int ticks = 0;
  // Further apart than the pause after a box, so each comes in its own box.
  timer.SetInterval(ReportPauseMs + 1);
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    if (ticks == 1) throw EOutOfResources("描画できません");
    if (ticks == 2) throw std::runtime_error("plain failure.");
    if (ticks == 3) PushKey('B');
  };
  bool keySeen = false;
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    if (!keySeen) {
      keySeen = true;
      PushKey('C');
      throw EToolkitError("key failed");
    }
    Form->Close();
  };
  Form->OnShow = [&](TObject*) { timer.SetEnabled(true); };
  Application->Run();

  EXPECT_GE(ticks, 3);
  ASSERT_EQ(Backend.Boxes.size(), 3u);
  const std::vector<std::string> texts = {"描画できません.", "plain failure.", "key failed."};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(Backend.Boxes[i].Caption, "Selvane");
    EXPECT_EQ(Backend.Boxes[i].Text, texts[i]);
    EXPECT_EQ(Backend.Boxes[i].Type, mtError);
    EXPECT_EQ(Backend.Boxes[i].Buttons, std::vector<std::string>{"OK"});
  }
  EXPECT_TRUE(timer.Enabled());
}

TEST_F(DispatchTest, AnErrorInTheShowEventIsReportedAndTheWindowShowsAsUsual) {
  ArmWatchdog();
  bool shown = false;
  Form->OnShow = [&](TObject*) {
    PushKey(vkEscape);
    throw EOutOfResources(std::string(TimerUnavailableMessage));
  };
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) {
    shown = Form->Visible() && Window().Visible;
    Form->Close();
  };
  Application->Run();
  ASSERT_EQ(Backend.Boxes.size(), 1u);
  EXPECT_EQ(Backend.Boxes[0].Text, "タイマーを取得できません.");
  EXPECT_TRUE(shown);
}

TEST_F(DispatchTest, ExposureClearsToTheFormColourBeforeThePaintEvent) {
  ArmWatchdog();
  Form->Color = 0x00302010;
  TColor atPaint[2] = {-1, -1};
  int flushesAtPaint = -1;
  int paints = 0;
  Form->OnShow = [&](TObject*) {
    Form->Canvas.Brush.Color = clWhite;
    Form->Canvas.FillRect(TRect{0, 0, 400, 400});
    PushWindowEvent(TEventKind::Exposure);
  };
  Form->OnPaint = [&](TObject* sender) {
    EXPECT_EQ(sender, Form);
    atPaint[0] = PixelAt(0, 0);
    atPaint[1] = PixelAt(399, 399);
    flushesAtPaint = Window().Flushes;
    if (++paints == 1) Form->Close();
  };
  Application->Run();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(atPaint[0], 0x00302010);
  EXPECT_EQ(atPaint[1], 0x00302010);
  // The cleared window is on the screen before the handler runs: one flush
  // after the show event, one after the clearing.
  EXPECT_EQ(flushesAtPaint, 2);
}

TEST_F(DispatchTest, ALostSurfaceIsPaintedAgainAsAfterAnExposure) {
  ArmWatchdog();
  TTimer timer(*Form);
  timer.SetInterval(1);
  int ticks = 0, paints = 0;
  timer.OnTimer = [&](TObject*) {
    Form->Canvas.Brush.Color = clWhite;
    Form->Canvas.FillRect(TRect{0, 0, 10, 10});
    // What this tick drew does not reach the screen.
    if (++ticks == 1) Backend.LoseSurfaceAtNextFlush = true;
    if (ticks == 2) Form->Close();
  };
  Form->OnPaint = [&](TObject*) {
    ++paints;
    EXPECT_EQ(PixelAt(5, 5), clBlack) << "the window is cleared before the paint event";
  };
  Form->OnShow = [&](TObject*) { timer.SetEnabled(true); };
  Application->Run();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(Backend.Boxes.empty());
}

TEST_F(DispatchTest, WhileAModalBoxIsUpTimersAndPaintsGoOnAndInputIsPassedOver) {
  TTimer timer(*Form);
  timer.SetInterval(1);
  int ticks = 0, paints = 0, keys = 0, closes = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  Form->OnPaint = [&](TObject*) { ++paints; };
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++keys; };
  Form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  Form->CreateHandle();
  timer.SetEnabled(true);

  // As a system's modal loop inside its message box hands out the events of
  // the windows behind the box.
  std::uint16_t keyLeft = 0xFFFF;
  Backend.WhileBoxShown = [&] {
    TEvent tick{.Kind = TEventKind::Timer, .Timer = timer.Id()};
    TEvent expose{.Kind = TEventKind::Exposure, .Window = Form->Handle()};
    TEvent key{.Kind = TEventKind::KeyDown, .Window = Form->Handle(), .Key = vkF4, .Shift = {false, true, false}};
    TEvent close{.Kind = TEventKind::CloseRequest, .Window = Form->Handle()};
    EXPECT_TRUE(Backend.HandNow(tick));
    EXPECT_TRUE(Backend.HandNow(expose));
    EXPECT_TRUE(Backend.HandNow(key));
    keyLeft = key.Key;
    EXPECT_TRUE(Backend.HandNow(close));
  };
  EXPECT_EQ(Application->MessageDlg("本文", mtError, mbOK, 0), mrOk);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(keys, 0);
  // Not handed on for the system's own handling either.
  EXPECT_EQ(keyLeft, 0);
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(Application->Terminated());

  // Once the box is gone, input reaches the window again.
  TEvent key{.Kind = TEventKind::KeyDown, .Window = Form->Handle(), .Key = 'A'};
  Backend.HandNow(key);
  EXPECT_EQ(keys, 1);
}

// A tick that fails on every frame while a box is up, and after it: the
// reports that come while the box is up and in the pause after it are held,
// not shown, and then come in one box that says how often each came; the
// windows take keys again during the pause; what is still held when the
// program ends goes to standard error.
TEST_F(DispatchTest, ReportsThatComeWhileABoxIsUpAreHeldAndComeCountedInOneBoxAfterAPause) {
  ArmWatchdog(60000);
  Application->Title = "Selvane";
  TTimer failing(*Form), other(*Form), ender(*Form);
  for (TTimer* timer : {&failing, &other, &ender}) timer->SetEnabled(false);
  long failures = 0, otherFailures = 0;
  failing.SetInterval(1);
  failing.OnTimer = [&](TObject*) {
    ++failures;
    throw EOutOfResources("描画できません");
  };
  // A second, rarer failure, first during the box.
  other.SetInterval(7);
  other.OnTimer = [&](TObject*) {
    ++otherFailures;
    throw EToolkitError("別の失敗");
  };
  std::vector<long> failuresAtBox;
  long failuresAtPauseEnd = 0, otherFailuresAtPauseEnd = 0;
  int keysInPause = 0;
  Form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++keysInPause; };
  Backend.WhileBoxShown = [&] {
    failuresAtBox.push_back(failures);
    if (failuresAtBox.size() == 1) {
      // As the backend's nested loop does: the timers go on meanwhile.
      other.SetEnabled(true);
      for (int k = 0; k < 500; ++k) {
        Backend.Clock += 1;
        TEvent tick{.Kind = TEventKind::Timer, .Timer = failing.Id()};
        Backend.HandNow(tick);
        if (k % 7 == 6) {
          TEvent rare{.Kind = TEventKind::Timer, .Timer = other.Id()};
          Backend.HandNow(rare);
        }
      }
      // The pause lets keys through before the held reports come.
      PushKey('K');
    } else {
      failuresAtPauseEnd = failures;
      otherFailuresAtPauseEnd = otherFailures;
      other.SetEnabled(false);
      // The program ends halfway through the next pause.
      ender.SetEnabled(true);
    }
  };
  ender.SetInterval(ReportPauseMs / 2);
  ender.OnTimer = [&](TObject*) { Application->Terminate(); };
  Form->OnShow = [&](TObject*) { failing.SetEnabled(true); };
  ::testing::internal::CaptureStderr();
  Application->Run();
  const std::string err = ::testing::internal::GetCapturedStderr();

  // No box while another was up; the second one after the pause.
  ASSERT_GE(Backend.Boxes.size(), 2u);
  EXPECT_EQ(failuresAtBox[0], 1);
  EXPECT_EQ(Backend.Boxes[0].Text, "描画できません.");
  EXPECT_GE(failuresAtPauseEnd - 500, static_cast<long>(ReportPauseMs) - 10);
  EXPECT_EQ(keysInPause, 1);
  // Every failure after the first is counted in the second box.
  EXPECT_EQ(Backend.Boxes[1].Caption, "Selvane");
  EXPECT_EQ(Backend.Boxes[1].Text, "描画できません.\n（前のメッセージ以降に " + std::to_string(failuresAtPauseEnd - 1) +
                                       " 回発生しました）\n別の失敗.\n（前のメッセージ以降に " +
                                       std::to_string(otherFailuresAtPauseEnd) + " 回発生しました）");
  // What came in the next pause is written out when the program ends.
  EXPECT_EQ(Backend.Boxes.size(), 2u);
  EXPECT_EQ(err.rfind("Selvane: 描画できません. （前のメッセージ以降に ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST(HeldReportsTextTest, EachTextWithHowOftenItCameThenTheRestCounted) {
  struct TCase {
    std::vector<TReportCount> Reports;
    long long Others;
    std::string Text;
  };
  const TCase cases[] = {
      {{{"一度.", 1}}, 0, "一度."},
      {{{"二度.", 2}}, 0, "二度.\n（前のメッセージ以降に 2 回発生しました）"},
      {{{"甲.", 1}, {"乙.", 1000000}}, 0, "甲.\n乙.\n（前のメッセージ以降に 1000000 回発生しました）"},
      {{{"甲.", 1}, {"乙.", 1}, {"丙.", 3}}, 5,
       "甲.\n乙.\n丙.\n（前のメッセージ以降に 3 回発生しました）\n（ほかに 5 件のエラーが発生しました）"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HeldReportsText(c.Reports, c.Others), c.Text);
}

// A report on standard error is one line whatever line breaks its text has.
TEST(ReportLineTest, EveryLineBreakBecomesOneSpace) {
  const std::pair<const char*, const char*> cases[] = {
      {"一行", "Probe: 一行\n"},
      {"甲.\n（前のメッセージ以降に 4 回発生しました）", "Probe: 甲. （前のメッセージ以降に 4 回発生しました）\n"},
      {"a\r\nb\rc\n\nd", "Probe: a b c  d\n"},
      {"", "Probe: \n"},
  };
  for (const auto& [text, line] : cases) {
    ::testing::internal::CaptureStderr();
    WriteReportLine("Probe", text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), line) << text;
  }
}

// Every way the window system asks for the end ends the loop after exactly
// one close event, and nothing queued behind the close is handed out; a stop
// signal is kept for the exit status.
struct TCloseCase {
  const char* Name;
  std::vector<TEventKind> Events;
  int Signal = 0;  // of the quit
};

void PrintTo(const TCloseCase& c, std::ostream* out) { *out << c.Name; }

class CloseTest : public ToolkitTest, public ::testing::WithParamInterface<TCloseCase> {};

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
    for (TEventKind kind : GetParam().Events) {
      TEvent event{.Kind = kind, .Window = Form->Handle()};
      if (kind == TEventKind::Quit) event.Signal = GetParam().Signal;
      Backend.Push(event);
    }
    PushWindowEvent(TEventKind::CloseRequest);
    PushKey('X');
    Backend.PushQuit();
  };
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(Application->EndSignal(), GetParam().Signal);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest,
                         ::testing::Values(
                             // The close box (and a window manager's Alt+F4),
                             // followed by the system's quit for the last window.
                             TCloseCase{"CloseBox", {TEventKind::CloseRequest, TEventKind::Quit}},
                             // The session's end arrives as a quit alone,
                             TCloseCase{"SessionEnd", {TEventKind::Quit}},
                             // and so do the stop signals, each named.
                             TCloseCase{"SIGINT", {TEventKind::Quit}, SIGINT},
                             TCloseCase{"SIGTERM", {TEventKind::Quit}, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A signal ends the program even when the main form's close event keeps it
// open, and even while a box is up.
TEST_F(DispatchTest, AStopSignalEndsTheProgramWhateverTheCloseEventSaysAndWhileABoxIsUp) {
  ArmWatchdog();
  int closes = 0;
  Form->OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    action = caNone;
  };
  bool moreAfterSignal = true;
  Backend.WhileBoxShown = [&] {
    TEvent quit{.Kind = TEventKind::Quit, .Signal = SIGTERM};
    moreAfterSignal = Backend.HandNow(quit);
  };
  Form->OnShow = [&](TObject*) { Application->MessageDlg("本文", mtError, mbOK, 0); };
  Application->Run();
  EXPECT_FALSE(moreAfterSignal) << "the box's loop was not told to end";
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Application->EndSignal(), SIGTERM);
  EXPECT_FALSE(Window().Visible);
}

TEST_F(DispatchTest, KeysReachTheirWindowWithTheirModifiersAndWhatTheHandlerLeftGoesBack) {
  struct TSeen {
    std::uint16_t Key;
    TShiftState Shift;
  };
  std::vector<TSeen> seen;
  Form->OnKeyDown = [&](TObject* sender, std::uint16_t& key, TShiftState shift) {
    EXPECT_EQ(sender, Form);
    seen.push_back({key, shift});
    if (key == 'Z') key = 0;            // the handler takes the key for itself
    if (key == 'Q') key = vkEscape;     // or hands on another
    if (key == 'E') throw EToolkitError("key failed");
  };
  Form->CreateHandle();
  struct TCase {
    std::uint16_t Key;
    TShiftState Shift;
    TWindowHandle Window;
    bool Seen;
    std::uint16_t Left;
  };
  const TWindowHandle mine = Form->Handle();
  const TCase cases[] = {
      {vkEscape, {true, false, false}, mine, true, vkEscape},
      {'A', {false, false, true}, mine, true, 'A'},
      {vkF4, {false, true, false}, mine, true, vkF4},
      {vkSpace, {true, true, true}, mine, true, vkSpace},
      {'Z', {}, mine, true, 0},
      {'Q', {}, mine, true, vkEscape},
      // A failed handler leaves nothing for the system.
      {'E', {}, mine, true, 0},
      // A window the application does not know.
      {'A', {}, mine + 100, false, 0},
  };
  for (const TCase& c : cases) {
    seen.clear();
    TEvent event{.Kind = TEventKind::KeyDown, .Window = c.Window, .Key = c.Key, .Shift = c.Shift};
    EXPECT_TRUE(Backend.HandNow(event));
    ASSERT_EQ(seen.size(), c.Seen ? 1u : 0u) << c.Key;
    if (c.Seen) {
      EXPECT_EQ(seen[0].Key, c.Key);
      EXPECT_EQ(seen[0].Shift, c.Shift);
    }
    EXPECT_EQ(event.Key, c.Left) << c.Key;
  }
  ASSERT_EQ(Backend.Boxes.size(), 1u);
  EXPECT_EQ(Backend.Boxes[0].Text, "key failed.");
}

}  // namespace
}  // namespace selvane::platform::testing
