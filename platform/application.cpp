// The application object and its event loop over SDL's event queue.
#include "application.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "keys.h"
#include "x11_errors.h"

namespace selvane::platform {

namespace {

// Events handed out in one round before the due timer gets its turn, so a
// flood of input cannot hold the frames back for long.
constexpr int EventsPerRound = 256;

TShiftState ShiftOf(Uint16 mod) {
  return TShiftState{(mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0};
}

// A Wayland compositor can be reached only by a socket named in the
// environment or at its usual place.
bool WaylandReachable() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name && *name) return true;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || !*dir) return false;
  struct stat info {};
  return stat((std::string(dir) + "/wayland-0").c_str(), &info) == 0;
}

// Unless the user names the drivers, only those that can show a window on
// this machine are tried: probing Wayland without a compositor prints its own
// complaint on stderr, and the drivers that show nothing must not be picked
// silently. Returns whether the choice was made here.
bool ChooseVideoDrivers() {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested && *requested) return false;
  std::string drivers;
  const char* display = std::getenv("DISPLAY");
  if (display && *display) drivers += "x11,";
  if (WaylandReachable()) drivers += "wayland,";
  drivers += "KMSDRM";
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
  return true;
}

bool ShowsNothing(const std::string& driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Whether SDL_VIDEODRIVER (a comma-separated list) names the driver.
bool Requested(const std::string& driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!hint) return false;
  std::string list(hint);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

TApplication::TApplication(TSystemServices Services) : Services_(std::move(Services)) {}

TApplication::~TApplication() {
  // On X11, SDL wakes its own wait for events by sending an event to the
  // window over a second connection to the display. One still on its way
  // when the window is destroyed comes back as an error, which Xlib's default
  // handler answers by ending the process with exit code 1 as soon as SDL
  // closes that connection. So on X11 the window and the connection are left
  // for the process's exit to close: there is nothing on the display that
  // the end of the connection does not undo.
  const char* driver = Initialized_ ? SDL_GetCurrentVideoDriver() : nullptr;
  const bool leaveToExit = driver && std::string(driver) == "x11";
  MainForm_ = nullptr;
  if (leaveToExit) {
    for (auto& form : Forms_) form->LeaveWindowToExit();
  }
  // Forms hold windows and timers: they go before the display connection.
  while (!Forms_.empty()) Forms_.pop_back();
  if (Initialized_ && !leaveToExit) SDL_Quit();
}

void TApplication::Initialize() {
  if (Initialized_) return;
  const bool chosen = ChooseVideoDrivers();
  // Video only: the joystick and sensor subsystems would turn the blocking
  // wait for events into polling.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    if (chosen && (!display || !*display) && !WaylandReachable()) throw EDisplayUnavailable("DISPLAY is not set");
    throw EDisplayUnavailable(SDL_GetError());
  }
  // Without a display SDL falls back to drivers that show nothing; one of
  // those is a window only when it was asked for by name (as tests do).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (ShowsNothing(driver) && !Requested(driver)) {
    SDL_Quit();
    throw EDisplayUnavailable("SDL found no video driver that shows windows, only \"" + driver + "\"");
  }
  // A request the X server refuses, as it does for one about a window
  // manager's frame that has just gone, must not end the animation.
  if (driver == "x11") PassOverRefusedXRequests();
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
}

void TApplication::ShowException(std::string_view message) {
  TMessageBoxRequest box;
  box.Caption = Title;
  box.Text = ErrorReportText(message);
  box.Type = mtError;
  box.Buttons = {"OK"};
  if (Services_.ShowMessageBox) {
    Services_.ShowMessageBox(box);
  } else {
    std::fprintf(stderr, "%s: %s\n", box.Caption.c_str(), box.Text.c_str());
  }
}

void TApplication::HandleException() { ReportCurrent(std::current_exception()); }

void TApplication::ReportCurrent(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("不明なエラーが発生しました");
  }
}

TModalResult TApplication::MessageDlg(std::string_view Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                      int /*HelpCtx: no help system here*/) {
  TMessageBoxRequest box;
  switch (DlgType) {
    case mtError:
      box.Caption = "エラー";
      break;
  }
  box.Text = std::string(Msg);
  box.Type = DlgType;
  std::vector<TModalResult> results;
  if (Buttons & mbOK) {
    box.Buttons.emplace_back("OK");
    results.push_back(mrOk);
  }
  int pressed = Services_.ShowMessageBox ? Services_.ShowMessageBox(box) : -1;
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

bool TApplication::AcquireTimer(TTimer* timer) {
  if (std::find(Timers_.begin(), Timers_.end(), timer) != Timers_.end()) return true;
  auto free = std::find(Timers_.begin(), Timers_.end(), nullptr);
  if (free == Timers_.end()) return false;
  *free = timer;
  return true;
}

void TApplication::ReleaseTimer(TTimer* timer) {
  auto slot = std::find(Timers_.begin(), Timers_.end(), timer);
  if (slot != Timers_.end()) *slot = nullptr;
}

int TApplication::MillisecondsToNextTimer() const {
  const TTimer* next = nullptr;
  for (const TTimer* timer : Timers_) {
    if (timer && timer->Running() && (!next || timer->NextDue() < next->NextDue())) next = timer;
  }
  if (!next) return -1;
  auto left = next->NextDue() - TTimer::TClock::now();
  if (left <= TTimer::TClock::duration::zero()) return 0;
  // Round up: waking before the timer is due would only wake again.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 1000 * 60 * 60));
}

void TApplication::DispatchDueTimer() {
  const auto now = TTimer::TClock::now();
  TTimer* due = nullptr;
  for (TTimer* timer : Timers_) {
    if (timer && timer->Running() && timer->NextDue() <= now && (!due || timer->NextDue() < due->NextDue())) {
      due = timer;
    }
  }
  if (!due) return;
  // The next period counts from now: a timer that came late is pending once,
  // not once for every period it missed.
  due->NextDue_ = now + std::chrono::milliseconds(due->Interval());
  if (!due->OnTimer) return;
  TForm* owner = &due->Owner();
  Dispatch(owner, [due] { due->OnTimer(due); });
}

TForm* TApplication::FormOfWindow(std::uint32_t windowId) const {
  for (const auto& form : Forms_) {
    if (form->WindowId() != 0 && form->WindowId() == windowId) return form.get();
  }
  return nullptr;
}

void TApplication::HandleMessages(int maxWaitMs) {
  int wait = MillisecondsToNextTimer();
  if (wait < 0 || (maxWaitMs >= 0 && maxWaitMs < wait)) wait = maxWaitMs;

  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, wait)) {
    DispatchSystemEvent(&event);
    // The rest of what is pending now; SDL_PollEvent stops at the end of
    // the current batch even when handlers add more.
    for (int handed = 1; !Terminated_ && handed < EventsPerRound && SDL_PollEvent(&event); ++handed) {
      DispatchSystemEvent(&event);
    }
  }
  if (!Terminated_) DispatchDueTimer();
}

void TApplication::DispatchSystemEvent(const void* raw) {
  if (Terminated_) return;
  const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
  switch (event.type) {
    case SDL_QUIT:
      // The last window closed, or SIGINT / SIGTERM: the main form closes.
      if (MainForm_) Dispatch(MainForm_, [this] { MainForm_->Close(); });
      else Terminate();
      break;

    case SDL_WINDOWEVENT: {
      TForm* form = FormOfWindow(event.window.windowID);
      if (!form) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          Dispatch(form, [form] { form->HandlePaint(); });
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Dispatch(form, [form] { form->Close(); });
          break;
        default:
          break;
      }
      break;
    }

    case SDL_KEYDOWN: {
      TForm* form = FormOfWindow(event.key.windowID);
      if (!form) break;
      std::uint16_t key = VirtualKeyOf(event.key.keysym.sym);
      if (key == 0) break;
      // The modifiers come with the event, not from the keyboard's state now.
      const TShiftState shift = ShiftOf(event.key.keysym.mod);
      bool handled = true;
      Dispatch(form, [form, &key, shift, &handled] {
        handled = false;
        if (form->OnKeyDown) form->OnKeyDown(form, key, shift);
        handled = true;
      });
      // Alt+F4 is the window's close command. A window manager usually takes
      // it; without one it reaches the window as a key, and after the
      // handler has seen it (and left it as it was) the window closes.
      if (handled && key == vkF4 && shift.Alt && !Terminated_) {
        Dispatch(form, [form] { form->Close(); });
      }
      break;
    }

    default:
      break;
  }
}

}  // namespace selvane::platform
