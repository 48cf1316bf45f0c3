// The toolkit's parts outside the loop: the canvas on a real surface, the
// timer table, the form description's binding, the error report's text and
// the message dialog.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "sdl_dummy.h"

namespace selvane::platform::testing {
namespace {

using CanvasTest = DummyVideoTest;

TEST_F(CanvasTest, FillsTakeTheBrushColourOnExactlyTheirPixels) {
  Form->CreateHandle();
  Form->Canvas.Brush.Color = clBlack;
  Form->Canvas.FillRect(TRect{0, 0, 400, 400});
  // 0x00BBGGRR: red in the lowest byte.
  Form->Canvas.Brush.Color = 0x00E0FFFF;
  Form->Canvas.FillRect(TRect{10, 20, 13, 21});
  EXPECT_TRUE(Form->FlushDrawing());

  EXPECT_EQ(PixelAt(10, 20), 0x00E0FFFF);
  EXPECT_EQ(PixelAt(12, 20), 0x00E0FFFF);
  // Right and Bottom are exclusive.
  EXPECT_EQ(PixelAt(13, 20), clBlack);
  EXPECT_EQ(PixelAt(10, 21), clBlack);
  EXPECT_EQ(PixelAt(9, 20), clBlack);
  EXPECT_EQ(PixelAt(10, 19), clBlack);

  Form->Canvas.Brush.Color = 0x000000FF;
  Form->Canvas.FillRect(TRect{0, 399, 401, 400});
  EXPECT_EQ(PixelAt(0, 399), 0x000000FF);
  EXPECT_EQ(PixelAt(399, 399), 0x000000FF);
}

TEST_F(CanvasTest, FillsOutsideTheClientAreaAreLeftOutWithoutError) {
  Form->CreateHandle();
  Form->Canvas.Brush.Color = clWhite;
  EXPECT_NO_THROW(Form->Canvas.FillRect(TRect{400, 0, 401, 1}));
  EXPECT_NO_THROW(Form->Canvas.FillRect(TRect{0, 400, 401, 401}));
  EXPECT_NO_THROW(Form->Canvas.FillRect(TRect{-5, -5, 0, 0}));
  EXPECT_TRUE(Form->FlushDrawing());
  EXPECT_EQ(PixelAt(399, 0), clBlack);
  EXPECT_EQ(PixelAt(0, 399), clBlack);
}

TEST(CanvasWithoutSurfaceTest, FillingRaisesTheToolkitError) {
  TCanvas canvas;
  EXPECT_THROW(canvas.FillRect(TRect{0, 0, 1, 1}), EToolkitError);
}

// A form whose timers run without any display.
struct TTimerHost {
  TFakeSystem System;
  TApplication Application{System.Services()};
  TForm Form{Application};
};

TEST(TimerTest, TheTimerTableIsFiniteAndRefusesWithTheTimerError) {
  TTimerHost host;
  std::vector<std::unique_ptr<TTimer>> timers;
  for (std::size_t i = 0; i < TApplication::TimerCapacity; ++i) {
    timers.push_back(std::make_unique<TTimer>(host.Form));
    timers.back()->SetEnabled(false);
    timers.back()->SetInterval(1);
    ASSERT_NO_THROW(timers.back()->SetEnabled(true));
  }
  TTimer extra(host.Form);
  extra.SetEnabled(false);
  try {
    extra.SetEnabled(true);
    FAIL() << "a timer beyond the table was granted";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(std::string(e.what()), "タイマーを取得できません");
  }
  EXPECT_FALSE(extra.Enabled());
  EXPECT_FALSE(extra.Running());

  // Stopping one, or one going away, gives its place back.
  timers[3]->SetEnabled(false);
  EXPECT_NO_THROW(extra.SetEnabled(true));
  EXPECT_TRUE(extra.Running());
  extra.SetEnabled(false);
  timers.pop_back();
  TTimer another(host.Form);
  EXPECT_NO_THROW(another.SetInterval(5));
  EXPECT_TRUE(another.Running());
}

TEST(TimerTest, RunsOnlyWhileEnabledWithANonZeroInterval) {
  TTimerHost host;
  TTimer timer(host.Form);
  timer.SetEnabled(false);
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_FALSE(timer.Running());
  timer.SetInterval(0);
  timer.SetEnabled(true);
  EXPECT_FALSE(timer.Running());
  timer.SetInterval(1);
  EXPECT_TRUE(timer.Running());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Running());
}

// A form described by a stored description, bound by name.
class TProbeForm : public TForm {
 public:
  using TForm::TForm;
  static const TFormDescription& Description();
  static std::span<const TPublished<TProbeForm>> PublishedMembers();

  TTimer* Ticker = nullptr;
  std::vector<std::string> Calls;
  void ProbeShow(TObject*) { Calls.push_back("show"); }
  void ProbeClose(TObject*, TCloseAction&) { Calls.push_back("close"); }
  void ProbeKey(TObject*, std::uint16_t& key, TShiftState) { Calls.push_back("key " + std::to_string(key)); }
  void ProbePaint(TObject*) { Calls.push_back("paint"); }
  void ProbeTick(TObject*) { Calls.push_back("tick"); }
};

constexpr TTimerDescription ProbeTimers[] = {
    {.Name = "Ticker", .Enabled = false, .Interval = std::nullopt, .OnTimer = "ProbeTick", .Left = 8, .Top = 16},
};
constexpr TFormDescription ProbeDescription{
    .Name = "Probe",
    .Left = 199,
    .Top = 157,
    .Caption = "Probe caption",
    .ClientWidth = 400,
    .ClientHeight = 300,
    .BorderStyle = bsDialog,
    .Color = clBlack,
    .Font = {.Charset = SHIFTJIS_CHARSET, .Color = clWindowText, .Height = -12, .Name = "ＭＳ Ｐゴシック", .Style = 0},
    .OldCreateOrder = false,
    .Position = poScreenCenter,
    .PixelsPerInch = 96,
    .TextHeight = 12,
    .OnShow = "ProbeShow",
    .OnClose = "ProbeClose",
    .OnKeyDown = "ProbeKey",
    .OnPaint = "ProbePaint",
    .Timers = ProbeTimers,
};
const TPublished<TProbeForm> ProbePublished[] = {
    {"Ticker", &TProbeForm::Ticker},        {"ProbeShow", &TProbeForm::ProbeShow},
    {"ProbeClose", &TProbeForm::ProbeClose}, {"ProbeKey", &TProbeForm::ProbeKey},
    {"ProbePaint", &TProbeForm::ProbePaint}, {"ProbeTick", &TProbeForm::ProbeTick},
};
const TFormDescription& TProbeForm::Description() { return ProbeDescription; }
std::span<const TPublished<TProbeForm>> TProbeForm::PublishedMembers() { return ProbePublished; }

TEST(DescriptionTest, PropertiesComponentsAndHandlersComeFromTheDescription) {
  TFakeSystem system;
  TApplication application(system.Services());
  TProbeForm* form = application.CreateForm<TProbeForm>();
  EXPECT_EQ(application.MainForm(), form);
  EXPECT_EQ(form->Caption, "Probe caption");
  EXPECT_EQ(form->ClientWidth, 400);
  EXPECT_EQ(form->ClientHeight, 300);
  EXPECT_EQ(form->BorderStyle, bsDialog);
  EXPECT_EQ(form->Position, poScreenCenter);
  EXPECT_EQ(form->Font.Name, "ＭＳ Ｐゴシック");
  ASSERT_NE(form->Ticker, nullptr);
  EXPECT_FALSE(form->Ticker->Enabled());
  EXPECT_EQ(form->Ticker->Interval(), 1000u);

  std::uint16_t key = 27;
  TCloseAction action = caHide;
  form->OnShow(form);
  form->OnKeyDown(form, key, {});
  form->OnPaint(form);
  form->Ticker->OnTimer(form->Ticker);
  form->OnClose(form, action);
  EXPECT_EQ(form->Calls, (std::vector<std::string>{"show", "key 27", "paint", "tick", "close"}));
}

class TMisnamedForm : public TForm {
 public:
  using TForm::TForm;
  static const TFormDescription& Description() {
    static const TFormDescription description = [] {
      TFormDescription d = ProbeDescription;
      d.Timers = {};
      d.OnShow = "NoSuchHandler";
      return d;
    }();
    return description;
  }
  static std::span<const TPublished<TMisnamedForm>> PublishedMembers() { return {}; }
};

TEST(DescriptionTest, AHandlerNameThatIsNotPublishedIsAnError) {
  TFakeSystem system;
  TApplication application(system.Services());
  EXPECT_THROW(application.CreateForm<TMisnamedForm>(), EToolkitError);
}

TEST(ErrorReportTest, AFullStopIsAppendedUnlessTheTextEndsAtOrBeforeIt) {
  struct TCase {
    std::string Message;
    std::string Text;
  };
  const TCase cases[] = {
      {"タイマーを取得できません", "タイマーを取得できません."},
      {"disk full", "disk full."},
      {"done.", "done."},
      {"trailing space ", "trailing space "},
      {"minus-", "minus-"},
      {"comma,", "comma,"},
      {"slash/", "slash/."},
      {"digit 0", "digit 0."},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorReportText(c.Message), c.Text) << '"' << c.Message << '"';
}

TEST(ErrorReportTest, TheReportIsAnErrorBoxCaptionedWithTheTitle) {
  TFakeSystem system;
  TApplication application(system.Services());
  application.Title = "Selvane";
  try {
    throw EOutOfResources("描画できません");
  } catch (...) {
    application.HandleException();
  }
  ASSERT_EQ(system.Boxes.size(), 1u);
  EXPECT_EQ(system.Boxes[0].Caption, "Selvane");
  EXPECT_EQ(system.Boxes[0].Text, "描画できません.");
  EXPECT_EQ(system.Boxes[0].Type, mtError);
  EXPECT_EQ(system.Boxes[0].Buttons, std::vector<std::string>{"OK"});
}

TEST(MessageDialogTest, AnErrorDialogHasItsKindsCaptionAndTheButtonsAsked) {
  TFakeSystem system;
  TApplication application(system.Services());
  application.Title = "Selvane";
  EXPECT_EQ(application.MessageDlg("本文", mtError, mbOK, 0), mrOk);
  system.BoxAnswer = -1;  // closed without a button
  EXPECT_EQ(application.MessageDlg("本文", mtError, mbOK, 0), mrNone);
  ASSERT_EQ(system.Boxes.size(), 2u);
  EXPECT_EQ(system.Boxes[0].Caption, "エラー");
  EXPECT_EQ(system.Boxes[0].Text, "本文");
  EXPECT_EQ(system.Boxes[0].Type, mtError);
  EXPECT_EQ(system.Boxes[0].Buttons, std::vector<std::string>{"OK"});
}

TEST(ClockTest, TheRealClockIsMillisecondsAndTheResolutionRequestSucceeds) {
  EXPECT_EQ(timeBeginPeriod(1), 0u);
  const std::uint32_t before = timeGetTime();
  SDL_Delay(20);
  const std::uint32_t after = timeGetTime();
  // Unsigned difference: right across the 32-bit wrap too.
  EXPECT_GE(after - before, 20u);
  EXPECT_LT(after - before, 5000u);
}

}  // namespace
}  // namespace selvane::platform::testing
