// The main window's handlers on the fake backend: no display, a window that
// records what it is asked to fill, and a clock that gives the readings a test
// lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "present/animation.h"
#include "present/client_area.h"
#include "tests/support/fake_backend.h"
#include "tests/support/forwarding_backend.h"
#include "app/main_form.h"
#include "platform/errors.h"
#include "present/presenter.h"
#include "tests/support/recording_canvas.h"

namespace selvane {
namespace {

using platform::TCloseAction;
using platform::TMessageBoxRequest;
using platform::TShiftState;

// The main window on the fake backend, with a log of what reached the system.
struct TWindowHarness {
  std::uint32_t PeriodResult = 0;
  std::vector<std::uint32_t> Readings;  // the clock's next readings, in turn
  std::vector<std::string> Log;
  std::vector<TMessageBoxRequest> Boxes;
  int FormCloses = 0;
  platform::testing::TFakeBackend Fake;
  platform::testing::TForwardingBackend System{Fake};
  std::unique_ptr<platform::TApplication> Application;
  TForm1* Form1 = nullptr;

  // scale: the desktop's whole scale the fake backend makes the window at.
  explicit TWindowHarness(int scale = 1) {
    Fake.Scale = scale;
    System.RequestResolution = [this](std::uint32_t period) {
      Log.push_back("timeBeginPeriod(" + std::to_string(period) + ")");
      return PeriodResult;
    };
    System.Clock = [this] {
      // The star table is full when the first reading is taken.
      Log.push_back(Form1->Scene().Stars[StarCount].Range != 0 ? "clock, stars ready" : "clock");
      if (Readings.empty()) throw std::logic_error("clock read more often than the test expected");
      const std::uint32_t reading = Readings.front();
      Readings.erase(Readings.begin());
      return reading;
    };
    System.MessageBox = [this](const TMessageBoxRequest& box) {
      Log.push_back("box");
      Boxes.push_back(box);
      return 0;
    };
    Application = std::make_unique<platform::TApplication>(System);
    Application->Title = "Selvane";
    Form1 = Application->CreateForm<TForm1>();
    // The window the canvas fills.
    Form1->CreateHandle();
    // Count FormClose as the form raises it, through the binding.
    auto bound = Form1->OnClose;
    Form1->OnClose = [this, bound](platform::TObject* sender, TCloseAction& action) {
      ++FormCloses;
      Log.push_back("FormClose");
      bound(sender, action);
    };
  }

  void Show(std::uint32_t reading) {
    Readings.push_back(reading);
    Form1->OnShow(Form1);
  }
  void Tick(std::uint32_t reading) {
    Readings.push_back(reading);
    Form1->Timer1->OnTimer(Form1->Timer1);
  }

  // The window's fills as the presenter's calls: each fill is the brush
  // colour it was made with, then the rectangle.
  std::vector<TCanvasCall> Calls() const {
    std::vector<TCanvasCall> calls;
    for (const auto& fill : Fake.Fills) {
      calls.push_back(BrushCall(fill.Color));
      calls.push_back(FillCall(fill.Rect.Left, fill.Rect.Top, fill.Rect.Right, fill.Rect.Bottom));
    }
    return calls;
  }
};

TEST(MainFormTest, TheDescriptionGivesTheWindowAndItsStoppedTimer) {
  TWindowHarness h;
  const TForm1& form = *h.Form1;
  EXPECT_EQ(h.Application->MainForm(), h.Form1);
  EXPECT_EQ(form.Name, "Form1");
  EXPECT_EQ(form.Caption, "Selvane");
  EXPECT_EQ(form.BorderStyle, platform::bsDialog);
  EXPECT_EQ(form.ClientWidth, 400);
  EXPECT_EQ(form.ClientHeight, 400);
  EXPECT_EQ(form.Color, platform::clBlack);
  EXPECT_EQ(form.Position, platform::poScreenCenter);
  EXPECT_EQ(form.Left, 199);
  EXPECT_EQ(form.Top, 157);
  EXPECT_EQ(form.Font.Charset, platform::SHIFTJIS_CHARSET);
  EXPECT_EQ(form.Font.Color, platform::clWindowText);
  EXPECT_EQ(form.Font.Height, -12);
  EXPECT_EQ(form.Font.Name, "ＭＳ Ｐゴシック");
  EXPECT_EQ(form.Font.Style, 0);
  EXPECT_EQ(form.PixelsPerInch, 96);
  EXPECT_EQ(form.TextHeight, 12);
  EXPECT_FALSE(form.OldCreateOrder);
  ASSERT_NE(form.Timer1, nullptr);
  EXPECT_EQ(form.Timer1->Name, "Timer1");
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_EQ(form.Timer1->Interval(), 1000u);
  EXPECT_EQ(form.Timer1->Left, 8);
  EXPECT_EQ(form.Timer1->Top, 16);
  EXPECT_TRUE(form.OnShow && form.OnClose && form.OnKeyDown && form.OnPaint && form.Timer1->OnTimer);
}

TEST(MainFormTest, ANewWindowsSceneIsZero) {
  TWindowHarness h;
  const TScene& s = h.Form1->Scene();
  auto zero = std::make_unique<TScene>();
  EXPECT_EQ(std::memcmp(&s, zero.get(), sizeof(TScene)), 0);
}

TEST(MainFormTest, ShowPreparesTheSceneThenReadsTheClockAndStartsTheTimer) {
  TWindowHarness h;
  h.Form1->Color = 0x00123456;
  h.Show(0x89ABCDEFu);

  const TScene& s = h.Form1->Scene();
  EXPECT_EQ(h.Log, (std::vector<std::string>{"timeBeginPeriod(1)", "clock, stars ready"}));
  EXPECT_EQ(s.TiltCos, 0.3420201433256687);
  EXPECT_EQ(s.AxisCos, 0.8660254037844386);
  EXPECT_EQ(s.AxisSin, 0.5);
  EXPECT_EQ(s.Phase, 0.0);
  // The reading's 32 bits, held as a signed number.
  EXPECT_EQ(s.LastTime, static_cast<std::int32_t>(0x89ABCDEFu));
  EXPECT_LT(s.LastTime, 0);
  EXPECT_EQ(h.Form1->Color, platform::clBlack);
  EXPECT_EQ(h.Form1->Timer1->Interval(), 1u);
  EXPECT_TRUE(h.Form1->Timer1->Enabled());
  EXPECT_TRUE(h.Form1->Timer1->Running());
  EXPECT_TRUE(h.Boxes.empty());
  EXPECT_TRUE(h.Fake.Fills.empty());
  EXPECT_FALSE(h.Application->Terminated());
}

TEST(MainFormTest, ARefusedResolutionShowsOneErrorDialogThenCloses) {
  for (std::uint32_t refusal : {1u, 97u, 0xFFFFFFFFu}) {
    TWindowHarness h;
    h.PeriodResult = refusal;
    h.Form1->OnShow(h.Form1);

    EXPECT_EQ(h.Log, (std::vector<std::string>{"timeBeginPeriod(1)", "box", "FormClose"})) << refusal;
    ASSERT_EQ(h.Boxes.size(), 1u);
    EXPECT_EQ(h.Boxes[0].Caption, "エラー");
    EXPECT_EQ(h.Boxes[0].Text, "timeBeginPeriodでエラー発生");
    EXPECT_EQ(h.Boxes[0].Type, platform::mtError);
    EXPECT_EQ(h.Boxes[0].Buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(h.FormCloses, 1);
    EXPECT_TRUE(h.Application->Terminated());
    // Nothing was prepared and the timer never started.
    EXPECT_EQ(h.Form1->Scene().RandomState, 0u);
    EXPECT_EQ(h.Form1->Scene().Stars[1].Range, 0);
    EXPECT_EQ(h.Form1->Scene().TiltCos, 0.0);
    EXPECT_FALSE(h.Form1->Timer1->Enabled());
    EXPECT_EQ(h.Form1->Timer1->Interval(), 1000u);
  }
}

TEST(MainFormTest, EscClosesWhateverModifiersComeWithIt) {
  const TShiftState states[] = {{}, {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
  for (const TShiftState& shift : states) {
    TWindowHarness h;
    h.Show(5000);
    std::uint16_t key = 27;
    h.Form1->OnKeyDown(h.Form1, key, shift);
    EXPECT_EQ(key, 27);
    EXPECT_EQ(h.FormCloses, 1);
    EXPECT_FALSE(h.Form1->Timer1->Enabled());
    EXPECT_TRUE(h.Application->Terminated());
  }
}

TEST(MainFormTest, EveryOtherKeyChangesNothing) {
  // Enter, Space, letters, F4 (also with Alt: the toolkit, not the handler,
  // makes that a close), codes next to Esc, and codes whose low byte is 27.
  const std::uint16_t keys[] = {13, 32, 'A', 'Z', '0', 115, 0, 26, 28, 16, 0x011B, 0x1B00, 0xFFFF};
  for (std::uint16_t original : keys) {
    for (const TShiftState& shift : {TShiftState{}, TShiftState{true, true, true}}) {
      TWindowHarness h;
      h.Show(5000);
      std::uint16_t key = original;
      h.Form1->OnKeyDown(h.Form1, key, shift);
      EXPECT_EQ(key, original);
      EXPECT_EQ(h.FormCloses, 0) << original;
      EXPECT_TRUE(h.Form1->Timer1->Enabled());
      EXPECT_FALSE(h.Application->Terminated());
    }
  }
}

TEST(MainFormTest, ClosingRunsFormCloseOnceAndStopsTheTimer) {
  TWindowHarness h;
  h.Show(5000);
  h.Form1->Close();
  EXPECT_EQ(h.FormCloses, 1);
  EXPECT_FALSE(h.Form1->Timer1->Enabled());
  EXPECT_FALSE(h.Form1->Timer1->Running());
  EXPECT_TRUE(h.Application->Terminated());

  // Whatever comes after the first close does not close again.
  std::uint16_t esc = 27;
  h.Form1->OnKeyDown(h.Form1, esc, {});
  h.Form1->Close();
  EXPECT_EQ(h.FormCloses, 1);
}

TEST(MainFormTest, FormCloseLeavesTheCloseActionAlone) {
  TWindowHarness h;
  h.Show(5000);
  TCloseAction action = platform::caHide;
  h.Form1->FormClose(h.Form1, action);
  EXPECT_EQ(action, platform::caHide);
  EXPECT_FALSE(h.Form1->Timer1->Enabled());
}

// The window's frames against the shared frame step run on a scene of its
// own with the same clock readings and paint events.
class FrameStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Window.Show(ShowReading);
    ShowTime(*Reference, [] { return ShowReading; });
  }

  void Tick(std::uint32_t reading) {
    Window.Fake.Fills.clear();
    Window.Tick(reading);
    ReferenceCanvas.Calls.clear();
    FrameTick(*Reference, ReferenceCanvas, reading);
  }

  void ExpectSameState() {
    const TScene& s = Window.Form1->Scene();
    const TScene& r = Reference->Scene;
    EXPECT_EQ(Window.Calls(), ReferenceCanvas.Calls);
    EXPECT_EQ(s.Phase, r.Phase);
    EXPECT_EQ(s.LastTime, r.LastTime);
    EXPECT_EQ(s.NowTime, r.NowTime);
    EXPECT_EQ(std::memcmp(&s.ShownGrid, &r.ShownGrid, sizeof(TColorGrid)), 0);
    EXPECT_EQ(std::memcmp(&s.WorkGrid, &r.WorkGrid, sizeof(TColorGrid)), 0);
    EXPECT_EQ(std::memcmp(s.Stars, r.Stars, sizeof(s.Stars)), 0);
  }

  static constexpr std::uint32_t ShowReading = 0xFFFFF000u;  // 4096 ms before the wrap
  TWindowHarness Window;
  std::unique_ptr<TAnimation> Reference = MakeAnimation();
  TRecordingCanvas ReferenceCanvas;
};

TEST_F(FrameStepTest, EachTickIsTheSharedFrameStepWithTheClocksReading) {
  // A first frame, a frame with no time passed, one across the clock's
  // wrap, and a long one.
  for (std::uint32_t reading : {ShowReading + 16, ShowReading + 16, 0x00000100u, 0x00000100u + 2600}) {
    Tick(reading);
    ExpectSameState();
    EXPECT_EQ(Window.Form1->Scene().LastTime, static_cast<std::int32_t>(reading));
  }
  // The first frame after start-up fills the whole picture; a frame with no
  // time passed repaints little or nothing.
  EXPECT_FALSE(ReferenceCanvas.Calls.empty());
}

TEST_F(FrameStepTest, PaintMarksTheMirrorStaleAndTheNextFrameRepaintsAll) {
  Tick(ShowReading + 40);
  Tick(ShowReading + 40);
  const std::size_t quietCalls = Window.Calls().size();

  Window.Fake.Fills.clear();
  const auto work = std::make_unique<TColorGrid>(Window.Form1->Scene().WorkGrid);
  Window.Form1->OnPaint(Window.Form1);
  MarkShownStale(*Reference);
  EXPECT_TRUE(Window.Fake.Fills.empty());
  for (int i = GridMin; i <= GridMax; ++i)
    for (int j = GridMin; j <= GridMax; ++j) ASSERT_EQ(Window.Form1->Scene().ShownGrid(i, j), StaleColor);
  EXPECT_EQ(std::memcmp(work.get(), &Window.Form1->Scene().WorkGrid, sizeof(TColorGrid)), 0);

  Tick(ShowReading + 40);
  ExpectSameState();
  // Every row is painted again: at least one run per row, first to last.
  const std::vector<TCanvasCall> calls = Window.Calls();
  ASSERT_GE(calls.size(), 2u * 401);
  EXPECT_GT(calls.size(), quietCalls);
  EXPECT_EQ(calls[1].Rect.Top, 0);
  EXPECT_EQ(calls.back().Rect.Top, 400);
}

TEST_F(FrameStepTest, ACanvasErrorLeavesTheTickForTheToolkitToReport) {
  Window.System.FailAt = Window.System.Fills;
  Window.Readings.push_back(ShowReading + 20);
  EXPECT_THROW(Window.Form1->Timer1->OnTimer(Window.Form1->Timer1), platform::EOutOfResources);
  // The frame ended at the fill: the next one measures from the old reading.
  EXPECT_EQ(Window.Form1->Scene().LastTime, static_cast<std::int32_t>(ShowReading));
}

// On a desktop of scale 2 the window shows the same frames in 2 by 2 blocks:
// each run the presenter paints is one fill, twice as wide and twice as
// tall (the grid's last row and column, which lie outside the client area,
// are left out), and the window's pixels are the frame's, blown up.
TEST(MainFormScaleTest, OnADesktopOfScaleTwoEachRunIsOneFillOfWholeBlocks) {
  TWindowHarness plain;
  TWindowHarness scaled(2);
  const TRect client{0, 0, ClientWidth, ClientHeight};
  const auto clipped = [&client](TRect r) {
    return TRect{std::max(r.Left, client.Left), std::max(r.Top, client.Top), std::min(r.Right, client.Right),
                 std::min(r.Bottom, client.Bottom)};
  };
  constexpr std::uint32_t show = 5000;
  plain.Show(show);
  scaled.Show(show);
  // The first frame paints everything, a paint event repaints everything
  // again, and the frames after it only what changed.
  for (std::uint32_t reading : {show + 16, show + 16, show + 40, show + 2600, show + 2617}) {
    plain.Fake.Fills.clear();
    scaled.Fake.Fills.clear();
    if (reading == show + 2600) {
      plain.Form1->HandlePaint();
      scaled.Form1->HandlePaint();
      plain.Fake.Fills.clear();
      scaled.Fake.Fills.clear();
    }
    plain.Tick(reading);
    scaled.Tick(reading);
    std::vector<platform::testing::TFakeBackend::TFill> expected;
    for (const auto& fill : plain.Fake.Fills) {
      const TRect r = clipped(fill.Rect);
      if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
      expected.push_back({fill.Window, TRect{2 * r.Left, 2 * r.Top, 2 * r.Right, 2 * r.Bottom}, fill.Color});
    }
    ASSERT_EQ(scaled.Fake.Fills.size(), expected.size()) << "at " << reading;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(scaled.Fake.Fills[i].Rect, expected[i].Rect) << "fill " << i << " at " << reading;
      ASSERT_EQ(scaled.Fake.Fills[i].Color, expected[i].Color) << "fill " << i << " at " << reading;
    }
  }
  const auto& small = plain.Fake.Window(plain.Form1->Handle());
  const auto& large = scaled.Fake.Window(scaled.Form1->Handle());
  ASSERT_EQ(large.PixelWidth(), 800);
  ASSERT_EQ(large.PixelHeight(), 800);
  int differ = 0;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 800; ++x) differ += large.At(x, y) != small.At(x / 2, y / 2);
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace selvane
