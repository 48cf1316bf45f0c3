// The main window's description and handlers.
#include "app/main_form.h"

#include "platform/keys.h"

#include <optional>

#include "present/animation.h"
#include "present/client_area.h"

namespace selvane {

namespace {

using namespace platform;

// Timer1 starts disabled with the default interval, so no frame is drawn until FormShow has raised
// the timer resolution and taken the first clock reading.
constexpr TTimerDescription Form1Components[] = {
    {.Name = "Timer1",
     .Enabled = false,
     .Interval = std::nullopt,  // the default; FormShow sets 1 ms before enabling
     .OnTimer = "Timer1Timer",
     .Left = 8,
     .Top = 16},
};

constexpr TFormDescription Form1Description{
    .Name = "Form1",
    .Left = 199,
    .Top = 157,
    .Caption = "Selvane",
    .ClientWidth = ClientWidth,
    .ClientHeight = ClientHeight,
    .BorderStyle = bsDialog,
    .Color = clBlack,
    .Font = {.Charset = SHIFTJIS_CHARSET,
             .Color = clWindowText,
             .Height = -12,
             .Name = "ＭＳ Ｐゴシック",
             .Style = 0},
    .OldCreateOrder = false,
    .Position = poScreenCenter,
    .PixelsPerInch = 96,
    .TextHeight = 12,
    .OnShow = "FormShow",
    .OnClose = "FormClose",
    .OnKeyDown = "FormKeyDown",
    .OnPaint = "FormPaint",
    .Timers = Form1Components,
};

// Each component and handler name written in Form1Description and Form1Components has an entry
// here, binding that name to the member that serves it.
const TPublished<TForm1> Form1Published[] = {
    {"Timer1", &TForm1::Timer1},
    {"FormShow", &TForm1::FormShow},
    {"FormClose", &TForm1::FormClose},
    {"FormKeyDown", &TForm1::FormKeyDown},
    {"Timer1Timer", &TForm1::Timer1Timer},
    {"FormPaint", &TForm1::FormPaint},
};

}  // namespace

TForm1::TForm1(TApplication& Owner) : TForm(Owner) {}

const TFormDescription& TForm1::Description() { return Form1Description; }

std::span<const TPublished<TForm1>> TForm1::PublishedMembers() { return Form1Published; }

void TForm1::FormShow(TObject* /*Sender*/) {
  // A nonzero return means the 1 ms resolution was refused: the box reports it, and the form
  // closes before the timer is ever enabled.
  if (Application().timeBeginPeriod(1) != 0) {
    Application().MessageDlg(TimerResolutionErrorText, mtError, mbOK, 0);
    Close();
    return;
  }
  Color = clBlack;
  // The first clock reading is taken after the star table is full: the first
  // frame measures from there.
  ShowTime(*Animation_, [this] { return Application().timeGetTime(); });
  Timer1->SetInterval(1);
  Timer1->SetEnabled(true);
}

// Disabling the timer ends the Timer1Timer calls, so FrameTick draws nothing more once the form is
// closing.
void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { Timer1->SetEnabled(false); }

void TForm1::FormKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState /*Shift*/) {
  if (Key == vkEscape) Close();
}

void TForm1::Timer1Timer(TObject* /*Sender*/) {
  // Each tick draws one frame at the current clock reading; FrameTick works out the time since the
  // previous frame from the scene's last reading.
  FrameTick(*Animation_, Canvas, Application().timeGetTime());
}

// A repaint does not draw here: it only marks what is shown as stale, so the next timer tick
// redraws it.
void TForm1::FormPaint(TObject* /*Sender*/) { MarkShownStale(*Animation_); }

}  // namespace selvane
