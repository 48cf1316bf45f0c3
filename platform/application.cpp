// The application object: the backend's events dispatched to the forms and
// timers, the error report with its held reports, and the message dialog.
#include "platform/application.h"

#include <algorithm>
#include <string>

namespace selvane::platform {

TApplication::TApplication(TBackend& Backend) : Backend_(Backend) { Backend_.SetEventSink(this); }

TApplication::~TApplication() {
  WriteOutHeldReports();
  MainForm_ = nullptr;
  // The backend decides what becomes of the windows at the program's end;
  // the forms then go with their timers.
  Backend_.Close();
  while (!Forms_.empty()) Forms_.pop_back();
  Backend_.SetEventSink(nullptr);
}

void TApplication::Initialize() {
  if (Initialized_) return;
  Backend_.Open();
  Initialized_ = true;
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  if (!MainForm_) MainForm_ = form.get();
  Forms_.push_back(std::move(form));
}

void TApplication::Run() {
  if (!MainForm_) return;
  MainForm_->Show();
  while (!Terminated_) HandleMessages();
  WriteOutHeldReports();
}

void TApplication::HandleMessages(int maxWaitMs) { Backend_.WaitEvents(maxWaitMs); }

int TApplication::ShowModalBox(TMessageBoxRequest& box) {
  if (MainForm_) box.FontName = MainForm_->Font.Name;
  box.Owner = BoxOwner;
  if (MainFormKind_ != TWindowKind::Own) {
    // Nobody may be at a screen saver's screen to answer a box, and a box
    // would stand in front of the locked screen's own: one line on standard
    // error, which the screen saver's daemon logs, and the reports that
    // follow held as after a box.
    WriteReportLine(box.Caption, box.Text);
    if (ModalDepth_ == 0) StartReportPause();
    return -1;
  }
  int pressed = -1;
  {
    struct TModal {
      int& Depth;
      explicit TModal(int& depth) : Depth(++depth) {}
      ~TModal() { --Depth; }
    } modal(ModalDepth_);
    pressed = Backend_.ShowMessageBox(box);
  }
  // The windows have the user's keys back for a while before another error
  // box comes; what came while the box was up waits for the pause to end.
  if (ModalDepth_ == 0) StartReportPause();
  return pressed;
}

void TApplication::ShowException(std::string_view message) {
  std::string text = ErrorReportText(message);
  if (ModalDepth_ > 0 || ReportPause_) {
    HoldReport(std::move(text));
    return;
  }
  ShowReportBox(std::move(text));
}

void TApplication::ShowReportBox(std::string text) {
  TMessageBoxRequest box;
  box.Caption = Title;
  box.Text = std::move(text);
  box.Type = mtError;
  box.Buttons = {"OK"};
  ShowModalBox(box);
}

void TApplication::HoldReport(std::string text) {
  // Counting a text already held allocates nothing, however often it comes.
  const auto held = std::find_if(HeldReports_.begin(), HeldReports_.end(),
                                 [&text](const TReportCount& report) { return report.Text == text; });
  if (held != HeldReports_.end()) {
    ++held->Count;
  } else if (HeldReports_.size() < HeldReportTexts) {
    HeldReports_.push_back(TReportCount{std::move(text), 1});
  } else {
    ++OtherHeldReports_;
  }
}

void TApplication::StartReportPause() {
  if (ReportPause_) return;
  ReportPause_ = Backend_.StartTimer(ReportPauseTimer(), ReportPauseMs);
  // Without a timer there is no pause: held reports show at once.
  if (!ReportPause_) ShowHeldReports();
}

void TApplication::ShowHeldReports() {
  if (ReportPause_) {
    Backend_.StopTimer(ReportPauseTimer());
    ReportPause_ = false;
  }
  // A box that came up meanwhile shows them once it is dismissed.
  if (ModalDepth_ > 0 || (HeldReports_.empty() && OtherHeldReports_ == 0)) return;
  std::string text = HeldReportsText(HeldReports_, OtherHeldReports_);
  HeldReports_.clear();
  OtherHeldReports_ = 0;
  ShowReportBox(std::move(text));
}

void TApplication::WriteOutHeldReports() {
  if (ReportPause_) {
    Backend_.StopTimer(ReportPauseTimer());
    ReportPause_ = false;
  }
  if (HeldReports_.empty() && OtherHeldReports_ == 0) return;
  // The program ends before they could be shown: one line on stderr, as a
  // box that cannot be shown gives it.
  WriteReportLine(Title, HeldReportsText(HeldReports_, OtherHeldReports_));
  HeldReports_.clear();
  OtherHeldReports_ = 0;
}

void TApplication::HandleException() { ReportCurrent(std::current_exception()); }

void TApplication::ReportCurrent(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException(UnknownErrorMessage);
  }
}

TModalResult TApplication::MessageDlg(std::string_view Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                      int /*HelpCtx: no help system here*/) {
  TMessageBoxRequest box;
  switch (DlgType) {
    case mtError:
      box.Caption = "エラー";
      break;
    case mtInformation:
      box.Caption = "情報";
      break;
  }
  box.Text = std::string(Msg);
  box.Type = DlgType;
  std::vector<TModalResult> results;
  if (Buttons & mbOK) {
    box.Buttons.emplace_back("OK");
    results.push_back(mrOk);
  }
  const int pressed = ShowModalBox(box);
  if (DlgType == mtError && MainFormKind_ != TWindowKind::Own) Unanswered_ = true;
  if (pressed < 0 || pressed >= static_cast<int>(results.size())) return mrNone;
  return results[static_cast<std::size_t>(pressed)];
}

void TApplication::Flush(TForm* drawn) {
  if (!drawn) return;
  if (!drawn->FlushDrawing()) {
    // The window's surface was replaced and what was drawn is gone: the
    // picture comes back as after an exposure.
    std::exception_ptr error;
    try {
      drawn->HandlePaint();
    } catch (...) {
      error = std::current_exception();
    }
    drawn->FlushDrawing();
    if (error) ReportCurrent(error);
  }
}

TForm* TApplication::FormOfWindow(TWindowHandle window) const {
  if (window == 0) return nullptr;
  for (TForm* form : LiveForms_) {
    if (form->Handle() == window) return form;
  }
  return nullptr;
}

TTimer* TApplication::RunningTimer(TTimerId id) const {
  for (const TForm* form : LiveForms_) {
    if (TTimer* timer = form->RunningTimer(id)) return timer;
  }
  return nullptr;
}

bool TApplication::HandleEvent(TEvent& event) {
  if (Terminated_) {
    event.Key = 0;
    return false;
  }
  // A modal box takes the user's input: the other windows' keys and close
  // requests are passed over until it is dismissed.
  const bool input = event.Kind == TEventKind::KeyDown || event.Kind == TEventKind::CloseRequest;
  if (input && ModalDepth_ > 0) {
    event.Key = 0;
    return true;
  }
  switch (event.Kind) {
    case TEventKind::Quit:
      // A stop signal or the session's end: the main form closes. A signal
      // ends the program whatever the form's close event says.
      if (event.Signal != 0 && EndSignal_ == 0) EndSignal_ = event.Signal;
      if (MainForm_) Dispatch(MainForm_, [this] { MainForm_->Close(); });
      if (!MainForm_ || event.Signal != 0) Terminate();
      break;
    case TEventKind::Exposure:
      if (TForm* form = FormOfWindow(event.Window)) Dispatch(form, [form] { form->HandlePaint(); });
      break;
    case TEventKind::CloseRequest:
      if (TForm* form = FormOfWindow(event.Window)) Dispatch(form, [form] { form->Close(); });
      break;
    case TEventKind::KeyDown:
      HandleKeyDown(FormOfWindow(event.Window), event);
      break;
    case TEventKind::Timer:
      if (event.Timer == ReportPauseTimer()) {
        ShowHeldReports();
      } else if (TTimer* timer = RunningTimer(event.Timer); timer && timer->OnTimer) {
        Dispatch(&timer->Owner(), [timer] { timer->OnTimer(timer); });
      }
      break;
  }
  return !Terminated_;
}

void TApplication::HandleKeyDown(TForm* form, TEvent& event) {
  if (!form || event.Key == 0) {
    event.Key = 0;
    return;
  }
  std::uint16_t key = event.Key;
  const TShiftState shift = event.Shift;
  bool handled = true;
  Dispatch(form, [form, &key, shift, &handled] {
    handled = false;
    if (form->OnKeyDown) form->OnKeyDown(form, key, shift);
    handled = true;
  });
  // What the handler left goes on to the system; a key whose handler failed
  // goes no further.
  event.Key = handled ? key : 0;
}

}  // namespace selvane::platform
