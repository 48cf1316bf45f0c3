// The toolkit's parts outside the loop, on the fake backend: the canvas as
// the presenter's two-operation canvas, the window a form makes, the timers
// and their scheduler, the form description's binding, the error report's
// text and the message dialog.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/timer_scheduler.h"
#include "tests/platform/toolkit_fixture.h"

namespace selvane::platform::testing {
namespace {

using CanvasTest = ToolkitTest;

// The rectangles are recorded exactly as given, so the second fill, which reaches x 401 on a
// 400-pixel-wide client area, shows that the canvas passes rectangles to the backend without
// clipping them.
TEST_F(CanvasTest, ThePresentersCallsFillTheFormsWindowWithTheBrushColour) {
  Form->CreateHandle();
  // As the presenter sees the form's canvas.
  TPaintCanvas& canvas = Form->Canvas;
  // SetBrushColor and the Brush.Color field are one piece of state: the next line reads the colour
  // back through the field, and assigning the field directly decides the colour of the following
  // fill.
  canvas.SetBrushColor(0x00E0FFFF);
  EXPECT_EQ(Form->Canvas.Brush.Color, 0x00E0FFFF);
  canvas.FillRect(TRect{10, 20, 13, 21});
  Form->Canvas.Brush.Color = 0x000000FF;
  canvas.FillRect(TRect{0, 399, 401, 400});
  ASSERT_EQ(Backend.Fills.size(), 2u);
  EXPECT_EQ(Backend.Fills[0].Window, Form->Handle());
  EXPECT_EQ(Backend.Fills[0].Rect, (TRect{10, 20, 13, 21}));
  EXPECT_EQ(Backend.Fills[0].Color, 0x00E0FFFF);
  EXPECT_EQ(Backend.Fills[1].Rect, (TRect{0, 399, 401, 400}));
  EXPECT_EQ(Backend.Fills[1].Color, 0x000000FF);
}

// A canvas that belongs to no form has no window to draw on, so even a one-pixel fill is refused
// with the toolkit's own exception type.
TEST(CanvasWithoutWindowTest, FillingRaisesTheToolkitError) {
  TCanvas canvas;
  EXPECT_THROW(canvas.FillRect(TRect{0, 0, 1, 1}), EToolkitError);
}

// Only CreateHandle is called here, never Show, so the window is expected to exist but stay
// hidden.
TEST_F(CanvasTest, TheFormsWindowIsMadeHiddenFromItsProperties) {
  struct TCase {
    TFormBorderStyle Border;
    TPosition Position;
  };
  // One case turns both the Dialog and Centred flags on and the other turns both off, so each flag
  // is checked in both states.
  for (const TCase& c : {TCase{bsDialog, poScreenCenter}, TCase{bsSizeable, poDesigned}}) {
    TForm& form = *Application->CreateForm<TForm>();
    form.Caption = "Selvane";
    form.ClientWidth = 400;
    form.ClientHeight = 300;
    form.Left = 199;
    form.Top = 157;
    form.BorderStyle = c.Border;
    form.Position = c.Position;
    form.CreateHandle();
    const TFakeBackend::TWindow& window = Backend.Window(form.Handle());
    EXPECT_EQ(window.Caption, "Selvane");
    EXPECT_EQ(window.Params.ClientWidth, 400);
    EXPECT_EQ(window.Params.ClientHeight, 300);
    EXPECT_EQ(window.Params.Dialog, c.Border == bsDialog);
    EXPECT_EQ(window.Params.Centred, c.Position == poScreenCenter);
    EXPECT_EQ(window.Params.Left, 199);
    EXPECT_EQ(window.Params.Top, 157);
    EXPECT_FALSE(window.Visible);
  }
}

// A form whose timers run without any window.
struct TTimerHost {
  // Members are built in declaration order, so the backend exists before the application that
  // takes it, and the application exists before the form.
  TFakeBackend Backend;
  TApplication Application{Backend};
  TForm Form{Application};
};

// Each timer is switched off before its interval is set, so that the SetEnabled(true) that follows
// is the step that must claim a place in the table.
TEST(TimerTest, TheTimerTableIsFiniteAndRefusesWithTheTimerError) {
  TTimerHost host;
  std::vector<std::unique_ptr<TTimer>> timers;
  for (std::size_t i = 0; i < TTimerScheduler::Capacity; ++i) {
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
    // The refusal carries this fixed message text, and the comparison is byte for byte.
    EXPECT_EQ(std::string(e.what()), "タイマーを取得できません");
  }
  // A refused start leaves the timer neither enabled nor running, so a caller that catches the
  // error holds no half-started timer.
  EXPECT_FALSE(extra.Enabled());
  EXPECT_FALSE(extra.Running());

  // Stopping one, or one going away, gives its place back.
  timers[3]->SetEnabled(false);
  // The place freed by stopping timers[3] is the one extra now takes.
  EXPECT_NO_THROW(extra.SetEnabled(true));
  EXPECT_TRUE(extra.Running());
  extra.SetEnabled(false);
  // Stopping extra and destroying the last timer together free two places, so the next timer below
  // can start.
  timers.pop_back();
  TTimer another(host.Form);
  EXPECT_NO_THROW(another.SetInterval(5));
  // A new timer is enabled from construction, so giving it an interval is enough to make it run.
  EXPECT_TRUE(another.Running());
}

TEST(TimerTest, ATimerOfAFormMadeWithoutCreateFormStillTicks) {
  TTimerHost host;
  TTimer timer(host.Form);
  int ticks = 0;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
  };
  timer.SetInterval(5);
  // One pass of HandleMessages waits for the due timer and fires it once; the expected 1005 is the
  // fake clock moved forward by exactly the 5 ms interval.
  host.Application.HandleMessages();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(host.Backend.Clock, 1005u);
}

TEST(TimerTest, RunsOnlyWhileEnabledWithANonZeroInterval) {
  TTimerHost host;
  TTimer timer(host.Form);
  timer.SetEnabled(false);
  // The default interval is 1000 ms, and the expectations below show that Running is true only
  // when the timer is enabled and its interval is non-zero.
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
  // CreateForm reads these two statics: the description gives the values and names, and the
  // published table turns each name into a member.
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

// An Interval of nullopt leaves the timer's default of 1000 ms in place, which the description
// test checks.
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
// Each name written in the description, whether a component such as Ticker or a handler, must
// appear in this table for binding to succeed.
const TPublished<TProbeForm> ProbePublished[] = {
    {"Ticker", &TProbeForm::Ticker},        {"ProbeShow", &TProbeForm::ProbeShow},
    {"ProbeClose", &TProbeForm::ProbeClose}, {"ProbeKey", &TProbeForm::ProbeKey},
    {"ProbePaint", &TProbeForm::ProbePaint}, {"ProbeTick", &TProbeForm::ProbeTick},
};
const TFormDescription& TProbeForm::Description() { return ProbeDescription; }
std::span<const TPublished<TProbeForm>> TProbeForm::PublishedMembers() { return ProbePublished; }

TEST(DescriptionTest, PropertiesComponentsAndHandlersComeFromTheDescription) {
  TFakeBackend backend;
  TApplication application(backend);
  // The first form made with CreateForm becomes the application's main form.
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

  // The key is passed by reference, so a handler can change it; 27 is only a value to find again
  // in Calls.
  std::uint16_t key = 27;
  TCloseAction action = caHide;
  form->OnShow(form);
  form->OnKeyDown(form, key, {});
  form->OnPaint(form);
  form->Ticker->OnTimer(form->Ticker);
  form->OnClose(form, action);
  // Calls keeps the order of the invocations, so each entry proves that one event was bound to its
  // own member.
  EXPECT_EQ(form->Calls, (std::vector<std::string>{"show", "key 27", "paint", "tick", "close"}));
}

class TMisnamedForm : public TForm {
 public:
  using TForm::TForm;
  // The description is built once as a copy of ProbeDescription, with its timers removed so that
  // the unknown OnShow name is the only name left to resolve, and PublishedMembers is empty.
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
  TFakeBackend backend;
  TApplication application(backend);
  EXPECT_THROW(application.CreateForm<TMisnamedForm>(), EToolkitError);
}

TEST(ErrorReportTest, AFullStopIsAppendedUnlessTheTextEndsAtOrBeforeIt) {
  struct TCase {
    std::string Message;
    std::string Text;
  };
  // The last byte is compared with '.': space, ',', '-' and '.' come at or before it and get
  // nothing, while '/', one past '.', digits, letters and a multibyte final character get a full
  // stop; empty text stays empty.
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
  TFakeBackend system;
  TApplication application(system);
  application.Title = "Selvane";
  // HandleException is called inside the catch so that it can report the exception currently being
  // handled.
  try {
    throw EOutOfResources("描画できません");
  } catch (...) {
    application.HandleException();
  }
  ASSERT_EQ(system.Boxes.size(), 1u);
  EXPECT_EQ(system.Boxes[0].Caption, "Selvane");
  // The report uses the error report text, so a full stop is added, and the caption is the
  // application's Title.
  EXPECT_EQ(system.Boxes[0].Text, "描画できません.");
  EXPECT_EQ(system.Boxes[0].Type, mtError);
  EXPECT_EQ(system.Boxes[0].Buttons, std::vector<std::string>{"OK"});
}

TEST(MessageDialogTest, AnErrorDialogHasItsKindsCaptionAndTheButtonsAsked) {
  TFakeBackend system;
  TApplication application(system);
  application.Title = "Selvane";
  // The box's text is set in the main form's font.
  application.CreateForm<TForm>()->Font.Name = "ＭＳ Ｐゴシック";
  // With the fake's default answer, the dialog returns mrOk; an answer of -1 means the box was
  // closed without a button and maps to mrNone.
  EXPECT_EQ(application.MessageDlg("本文", mtError, mbOK, 0), mrOk);
  system.BoxAnswer = -1;  // closed without a button
  EXPECT_EQ(application.MessageDlg("本文", mtError, mbOK, 0), mrNone);
  ASSERT_EQ(system.Boxes.size(), 2u);
  // The caption comes from the dialog kind, not from the application's Title set above.
  EXPECT_EQ(system.Boxes[0].Caption, "エラー");
  EXPECT_EQ(system.Boxes[0].Text, "本文");
  EXPECT_EQ(system.Boxes[0].Type, mtError);
  EXPECT_EQ(system.Boxes[0].Buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(system.Boxes[0].FontName, "ＭＳ Ｐゴシック");
}

TEST(TimerSchedulerTest, TheDueTimeCountsAcrossTheClocksWrap) {
  TTimerScheduler scheduler;
  // Due times are computed modulo 2^32: start+40 wraps to 24, and at start+16, which reads 0, 24 -
  // 0 gives 24 ms to wait.
  const std::uint32_t start = 0xFFFFFFF0u;  // 16 ms before the wrap
  ASSERT_TRUE(scheduler.Start(7, 40, start));
  EXPECT_EQ(scheduler.MillisecondsToNext(start), 40);
  EXPECT_EQ(scheduler.MillisecondsToNext(start + 16), 24);  // reads 0
  // TakeDue returns the id of a due timer, or 0 when none is due, so timer ids start at 1.
  EXPECT_EQ(scheduler.TakeDue(start + 39), 0u);
  EXPECT_EQ(scheduler.TakeDue(start + 40), 7u);
  EXPECT_EQ(scheduler.MillisecondsToNext(start + 40), 40);
  // Late by far more than a period: due once, then a period from now.
  EXPECT_EQ(scheduler.TakeDue(start + 500), 7u);
  EXPECT_EQ(scheduler.TakeDue(start + 500), 0u);
  EXPECT_EQ(scheduler.MillisecondsToNext(start + 500), 40);
}

TEST(TimerSchedulerTest, TheTimerDueLongestGoesFirstAndARestartCountsFromNow) {
  TTimerScheduler scheduler;
  // -1 means no timer is running, as opposed to 0, which means one is already due.
  EXPECT_EQ(scheduler.MillisecondsToNext(100), -1);
  ASSERT_TRUE(scheduler.Start(1, 50, 100));  // due at 150
  ASSERT_TRUE(scheduler.Start(2, 20, 100));  // due at 120
  ASSERT_TRUE(scheduler.Start(3, 10, 135));  // due at 145
  EXPECT_EQ(scheduler.MillisecondsToNext(100), 20);
  // At 130 timer 2 is 10 ms overdue, and the wait is 0, never negative.
  EXPECT_EQ(scheduler.MillisecondsToNext(130), 0);
  // At 160 all three are due and come out oldest first: 2 (due at 120), then 3 (145), then 1
  // (150).
  EXPECT_EQ(scheduler.TakeDue(160), 2u);
  EXPECT_EQ(scheduler.TakeDue(160), 3u);
  EXPECT_EQ(scheduler.TakeDue(160), 1u);
  EXPECT_EQ(scheduler.TakeDue(160), 0u);
  // A new interval restarts the period; a stopped timer is never due.
  ASSERT_TRUE(scheduler.Start(1, 5, 161));
  scheduler.Stop(2);
  scheduler.Stop(3);
  EXPECT_EQ(scheduler.MillisecondsToNext(161), 5);
  EXPECT_EQ(scheduler.TakeDue(166), 1u);
  scheduler.Stop(1);
  EXPECT_EQ(scheduler.MillisecondsToNext(1000), -1);
  EXPECT_EQ(scheduler.TakeDue(100000), 0u);
}

}  // namespace
}  // namespace selvane::platform::testing
