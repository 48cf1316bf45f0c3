// The application object: its title, its forms (the first one created is the
// main form), the event loop, termination, the standard error report and the
// modal message dialog, over the backend it is given.
//
// The loop is the backend's: it waits until the next timer is due, never by
// spinning, and hands the application the pending window and input events
// first, then at most one due timer event, so timer events never pile up.
// Every handler runs inside a guard at its dispatch point: an error it raises
// goes to the standard error report and the loop goes on.
//
// Error reports do not pile up. At most one box is up at a time: a report
// that comes while any modal box is up, or in the pause of ReportPauseMs after
// one is dismissed (which gives the windows the user's keys back, so a
// failure that repeats on every frame never keeps the program from being
// closed), is held. Held reports of the same text are counted together; when
// the pause ends, one box shows them with how often each came, and another
// pause follows it. Reports still held when the program ends go to standard
// error, so none is lost unseen.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace selvane::platform {

enum TMsgDlgBtn : unsigned { mbOK = 1u << 0 };
using TMsgDlgButtons = unsigned;

// After an error box is dismissed, further reports are held this long before
// the next box shows them; meanwhile the windows take the user's keys.
inline constexpr std::uint32_t ReportPauseMs = 2000;
// Held reports keep this many different texts; the rest are only counted.
inline constexpr std::size_t HeldReportTexts = 3;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;

class TApplication final : private TEventSink {
 public:
  // Events of the backend come to this application from now on.
  explicit TApplication(TBackend& Backend);
  // Forms go after the backend has been told the program ends.
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Opens the connection to the display. Throws EDisplayUnavailable.
  void Initialize();

  // Caption of the error boxes.
  std::string Title;

  // Where the main form is shown: a window of its own (the default), or, as
  // a screen saver, a window it is given or the whole screen (see
  // TWindowKind). Set before Run. Anywhere but its own window no box is
  // shown, since nobody may be there to answer it: the text of every box
  // goes to standard error in one line, and a message box that asks to be
  // answered (MessageDlg of an error) makes the program's exit code 1.
  void ShowMainFormIn(TWindowKind kind, std::uint64_t given = 0) {
    MainFormKind_ = kind;
    MainFormGiven_ = given;
  }
  TWindowKind MainFormKind() const { return MainFormKind_; }
  std::uint64_t MainFormGiven() const { return MainFormGiven_; }
  // 1 once a box that asked to be answered could not be shown (see above),
  // else 0.
  int ExitCode() const { return Unanswered_ ? 1 : 0; }

  // A window of another program that the message boxes belong to (on
  // Windows an HWND; see TMessageBoxRequest::Owner); 0 for none.
  std::uint64_t BoxOwner = 0;

  // Creates a form of class T, from its stored description when the class
  // has one (static Description() and PublishedMembers()). The first form
  // created becomes the main form. The application owns its forms.
  template <class T>
  T* CreateForm();

  TForm* MainForm() const { return MainForm_; }

  // Shows the main form, then hands out events until the application is
  // told to terminate. Throws EDisplayUnavailable when the window cannot be
  // made; every other error stays inside the loop.
  void Run();
  // Asks the loop to end: it returns once the current event is done.
  void Terminate() { Terminated_ = true; }
  bool Terminated() const { return Terminated_; }
  // The signal that ended the program (SIGINT, SIGTERM, ...), 0 when it ended
  // otherwise; the program reports it in its exit status once it has ended.
  int EndSignal() const { return EndSignal_; }

  // The standard error report: a modal box with the title as caption, the
  // error's message as text (see ErrorReportText) and one OK button; held
  // while another box is up (see above).
  void ShowException(std::string_view message);
  // Reports the error being handled; call inside a catch block.
  void HandleException();

  // The modal message dialog of the given kind; blocks until dismissed. Of
  // the events the backend hands out while a box is up, the windows' timer
  // and paint events are handled as ever, their keys and close requests are
  // passed over.
  TModalResult MessageDlg(std::string_view Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);

  // The system's multimedia timer functions, as the program calls them: the
  // millisecond clock and the timer-resolution request (0: granted).
  std::uint32_t timeGetTime() { return Backend_.Milliseconds(); }
  std::uint32_t timeBeginPeriod(std::uint32_t uPeriod) { return Backend_.RequestTimerResolution(uPeriod); }

  TBackend& Backend() const { return Backend_; }

  // Runs one handler as a dispatch point does: an error it raises is
  // reported after what the form drew has been brought to the screen.
  template <class F>
  void Dispatch(TForm* drawn, F&& handler);

  // One round of the loop: waits for events until the next timer is due (at
  // most maxWaitMs, or without limit when negative), hands out the pending
  // events, then at most one due timer event.
  void HandleMessages(int maxWaitMs = -1);

  // Every form of the application, made by CreateForm or not, is known to it
  // while it lives, so that its window's and its timers' events reach it.
  void AttachForm(TForm& form) { LiveForms_.push_back(&form); }
  void DetachForm(TForm& form) { std::erase(LiveForms_, &form); }

 private:
  // The backend's events, one at a time.
  bool HandleEvent(TEvent& event) override;
  void HandleKeyDown(TForm* form, TEvent& event);
  void AddForm(std::unique_ptr<TForm> form);
  void Flush(TForm* drawn);
  void ReportCurrent(std::exception_ptr error);
  int ShowModalBox(TMessageBoxRequest& box);
  void ShowReportBox(std::string text);
  // Held reports: kept, shown after the pause, written out at the end.
  void HoldReport(std::string text);
  void StartReportPause();
  void ShowHeldReports();
  void WriteOutHeldReports();
  TTimerId ReportPauseTimer() const { return reinterpret_cast<TTimerId>(&HeldReports_); }
  TForm* FormOfWindow(TWindowHandle window) const;
  TTimer* RunningTimer(TTimerId id) const;

  TBackend& Backend_;
  TWindowKind MainFormKind_ = TWindowKind::Own;
  std::uint64_t MainFormGiven_ = 0;
  bool Unanswered_ = false;
  bool Initialized_ = false;
  bool Terminated_ = false;
  int EndSignal_ = 0;
  // How many modal boxes are up, one inside another.
  int ModalDepth_ = 0;
  // Reports held while a box was up, each text once with how often it came,
  // in the order they first came; at most HeldReportTexts texts, the rest
  // only counted.
  std::vector<TReportCount> HeldReports_;
  long long OtherHeldReports_ = 0;
  bool ReportPause_ = false;
  // The forms CreateForm made, which the application owns.
  std::vector<std::unique_ptr<TForm>> Forms_;
  std::vector<TForm*> LiveForms_;
  TForm* MainForm_ = nullptr;
};

template <class T>
T* TApplication::CreateForm() {
  auto form = std::make_unique<T>(*this);
  T* raw = form.get();
  if constexpr (requires { T::Description(); T::PublishedMembers(); }) {
    raw->ReadDescription(*raw, T::Description(), T::PublishedMembers());
  }
  AddForm(std::move(form));
  return raw;
}

template <class F>
void TApplication::Dispatch(TForm* drawn, F&& handler) {
  std::exception_ptr error;
  try {
    std::forward<F>(handler)();
  } catch (...) {
    error = std::current_exception();
  }
  Flush(drawn);
  if (error) ReportCurrent(error);
}

}  // namespace selvane::platform
