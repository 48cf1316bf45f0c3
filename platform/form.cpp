// The form's window through the backend: made hidden from the form's
// properties, drawn on through the canvas, brought to the screen once per
// dispatched event.
#include "platform/form.h"

#include <algorithm>
#include <string>

#include "platform/application.h"

namespace selvane::platform {

TForm::TForm(TApplication& Owner) : Application_(Owner), Backend_(Owner.Backend()) { Application_.AttachForm(*this); }

TForm::~TForm() {
  Canvas.Bind(nullptr, 0);
  Components_.clear();
  if (Handle_ != 0) Backend_.DestroyWindow(Handle_);
  Application_.DetachForm(*this);
}

void TForm::ApplyProperties(const TFormDescription& d) {
  Name = std::string(d.Name);
  Left = d.Left;
  Top = d.Top;
  Caption = std::string(d.Caption);
  ClientWidth = d.ClientWidth;
  ClientHeight = d.ClientHeight;
  BorderStyle = d.BorderStyle;
  Color = d.Color;
  Font.Charset = d.Font.Charset;
  Font.Color = d.Font.Color;
  Font.Height = d.Font.Height;
  Font.Name = std::string(d.Font.Name);
  Font.Style = d.Font.Style;
  OldCreateOrder = d.OldCreateOrder;
  Position = d.Position;
  PixelsPerInch = d.PixelsPerInch;
  TextHeight = d.TextHeight;
}

TTimer& TForm::AddTimer(const TTimerDescription& d) {
  auto timer = std::make_unique<TTimer>(*this);
  timer->SetEnabled(false);
  timer->Name = std::string(d.Name);
  timer->Left = d.Left;
  timer->Top = d.Top;
  if (d.Interval) timer->SetInterval(*d.Interval);
  Components_.push_back(std::move(timer));
  return *Components_.back();
}

void TForm::ThrowUnpublished(std::string_view name) {
  throw EToolkitError("フォームの記述が指すメンバ " + std::string(name) + " は公開されていません");
}

void TForm::AttachTimer(TTimer& timer) { Timers_.push_back(&timer); }

void TForm::DetachTimer(TTimer& timer) { std::erase(Timers_, &timer); }

TTimer* TForm::RunningTimer(TTimerId id) const {
  for (TTimer* timer : Timers_) {
    if (timer->Id() == id && timer->Running()) return timer;
  }
  return nullptr;
}

void TForm::Close() {
  const bool isMain = Application_.MainForm() == this;
  if (isMain && Application_.Terminated()) return;
  // Nothing here asks whether the form may close: no form of this toolkit
  // objects.
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (isMain) {
    Application_.Terminate();
  } else if (Handle_ != 0 && Visible_) {
    Backend_.ShowWindow(Handle_, false);
    Visible_ = false;
  }
}

void TForm::CreateHandle() {
  if (Handle_ != 0) return;
  TWindowParams params;
  params.Caption = Caption;
  params.ClientWidth = ClientWidth;
  params.ClientHeight = ClientHeight;
  params.Dialog = BorderStyle == bsDialog;
  params.Centred = Position == poScreenCenter;
  params.Left = Left;
  params.Top = Top;
  if (Application_.MainForm() == this) {
    params.Kind = Application_.MainFormKind();
    params.Given = Application_.MainFormGiven();
  }
  Handle_ = Backend_.MakeWindow(params);
  Canvas.Bind(&Backend_, Handle_);
  Fitted_ = params.Kind != TWindowKind::Own;
  FitToWindow();
}

void TForm::FitToWindow() {
  if (!Fitted_) {
    // The program's own window: pixel for pixel, unless the desktop's scale
    // makes the client area larger (or a page's viewport smaller); then the
    // picture is fitted into it as into a given window, in whole blocks.
    TRect shown;
    if (Backend_.ShownClientArea(Handle_, shown)) {
      Canvas.FitPicture(ClientWidth, ClientHeight, std::span<const TRect>(&shown, 1));
    } else {
      Canvas.Unfit();
    }
    return;
  }
  TRect areas[TFittedPicture::MaxAreas];
  const int count = Backend_.PictureAreas(Handle_, areas);
  Canvas.FitPicture(ClientWidth, ClientHeight, std::span<const TRect>(areas, static_cast<std::size_t>(count)));
}

void TForm::Show() {
  CreateHandle();
  Application_.Dispatch(this, [this] {
    if (OnShow) OnShow(this);
  });
  // A main form closed by its own show event never appears.
  if (Application_.Terminated() && Application_.MainForm() == this) return;
  Backend_.ShowWindow(Handle_, true);
  Visible_ = true;
}

void TForm::HandlePaint() {
  if (Handle_ != 0) {
    // The window's size (or its desktop's scale) may have changed since: the
    // picture is laid out for the size it has now, and drawn whole.
    FitToWindow();
    // The display keeps no copy of a covered window: what comes back starts
    // from the background colour.
    Backend_.FillRect(Handle_, TRect{0, 0, 1 << 20, 1 << 20}, Color);
    FlushDrawing();
  }
  if (OnPaint) OnPaint(this);
}

bool TForm::FlushDrawing() {
  if (Handle_ == 0) return true;
  Canvas.FlushPicture();
  return Backend_.Flush(Handle_);
}

}  // namespace selvane::platform
