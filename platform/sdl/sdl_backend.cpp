// The backend contract over SDL2: the video driver chosen for this machine,
// hidden fixed-size windows drawn on through their surfaces (sdl_window.cpp),
// SDL's event queue translated into the toolkit's events, timers from the
// toolkit's scheduler on the monotonic clock, the stop signals, and the
// toolkit's own message box run by a nested loop.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "system/stop_signals.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/system_backend.h"
#include "platform/timer_scheduler.h"
#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/placement.h"
#include "platform/sdl/monotonic_clock.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/wayland_display.h"
#include "platform/sdl/wayland_wait.h"
#include "platform/sdl/x11_quirks.h"
#include "platform/sdl/x11_scale.h"
#include "platform/sdl/x11_wait.h"

namespace selvane::platform {

namespace sdl {

namespace {

// Events handed out in one round before the due timer gets its turn, so a
// flood of input cannot hold the frames back for long.
constexpr int EventsPerRound = 256;

// The longest a round waits at a time before it looks for a stop signal: a
// wait with an end is cut into pieces no longer than this, and one without
// an end too where a stop signal cannot wake it (SDL's own wait, or a system
// without a descriptor for the signals).
constexpr int StopSignalCheckMs = 50;

// The window an input or window event of SDL's is for; 0 for other events.
Uint32 WindowOfEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    default:
      return 0;
  }
}

TShiftState ShiftOf(Uint16 mod) {
  return TShiftState{(mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0};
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
  // A display that turns the program away is left out quietly: SDL would
  // have Xlib write the refusal on stderr before the program's own line.
  if (display && *display && X11DisplayOpens(display)) drivers += "x11,";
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

// One window: where it stands on the screen here, its pixels and their way
// to the display in sdl_window.cpp.
struct TWindow {
  SDL_Window* Window = nullptr;
  TWindowHandle Handle = 0;
  std::unique_ptr<TSdlWindow> Pixels;
  // A window the program was given (a screen saver's), by its X window;
  // 0 for the program's own.
  unsigned long Given = 0;
  // Centred by its frame once the frame's size is known: before it is first
  // shown where the window manager tells it, else at its first event.
  bool CentrePending = false;
  bool EverShown = false;
  // The client area in pixels when the desktop's scale makes it larger than
  // the form's client size; empty: pixel for pixel.
  TRect Scaled{};
};

class TSdlBackend final : public TBackend {
 public:
  ~TSdlBackend() override { Close(); }

  void SetEventSink(TEventSink* sink) override { Sink_ = sink; }

  void Open() override {
    if (Opened_) return;
    const bool chosen = ChooseVideoDrivers();
    // The stop signals are held back before SDL starts any thread, which
    // then holds them back too: they come only where a round looks for them.
    // A second one ends the program at once, for a program that does not end
    // when asked.
    Signals_.emplace(TStopSignals::TMore::EndAtOnce);
    // SDL's own handlers are not wanted (they would turn the signals into a
    // quit with no trace of which signal came), nor is the quit SDL sends
    // when its last window closes: a message box may be the only window on
    // the screen, and closing a window is the toolkit's business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Video only: the joystick and sensor subsystems would turn the blocking
    // wait for events into polling.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      const char* display = std::getenv("DISPLAY");
      const bool named = display && *display;
      if (chosen && !named && !WaylandReachable()) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (wayland && *wayland) {
          throw EDisplayUnavailable(std::string("no display to open the window on (DISPLAY is not set, and no "
                                                "Wayland compositor answers at ") +
                                    wayland + ")");
        }
        throw EDisplayUnavailable("no display to open the window on (DISPLAY is not set)");
      }
      // The display the user named is not there, or would not let us in.
      if (chosen && named) throw EDisplayUnavailable(std::string("cannot open the display ") + display);
      throw EDisplayUnavailable(std::string("no display to open the window on (") + SDL_GetError() + ")");
    }
    // Without a display SDL falls back to drivers that show nothing; one of
    // those is a window only when it was asked for by name (as tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (ShowsNothing(driver) && !Requested(driver)) {
      SDL_Quit();
      throw EDisplayUnavailable("no display to open the window on (SDL found no video driver that shows windows, only \"" +
                                driver + "\")");
    }
    X11_ = driver == "x11";
    if (X11_) {
      // A request the X server refuses, as it does for one about a window
      // manager's frame that has just gone, must not end the animation.
      PassOverRefusedXRequests();
      // A display that goes away ends the program with a line of its own.
      EndOnLostDisplay();
      // On X11, SDL wakes its own wait for events by sending an event to the
      // window over a second connection to the display. One still on its way
      // when the window is destroyed comes back as an error, which Xlib's
      // default handler answers by ending the process with exit code 1 as
      // soon as SDL closes that connection. So on X11 the windows and the
      // connection are left for the process's exit to close: there is
      // nothing on the display that the end of the connection does not undo.
      LeaveToExit_ = true;
      Fullscreen_ = std::make_unique<TFullscreenFollower>();
      Scale_ = X11DesktopScale();
    }
    Wayland_ = driver == "wayland";
    Opened_ = true;
  }

  void Close() override {
    if (Closed_) return;
    Closed_ = true;
    Fullscreen_.reset();
    if (!LeaveToExit_) {
      for (TWindow& window : Windows_) {
        // Pixels of our own on the display go while it is still there.
        window.Pixels.reset();
        SDL_DestroyWindow(window.Window);
      }
      if (Opened_) SDL_Quit();
    }
    Windows_.clear();
    Last_ = nullptr;
    DisplayWait_.reset();
    Signals_.reset();
  }

  TWindowHandle MakeWindow(const TWindowParams& params) override {
    if (params.Kind == TWindowKind::Given) return MakeGivenWindow(params.Given);
    if (params.Kind != TWindowKind::Own) {
      throw EDisplayUnavailable("a screen saver over the whole screen is xscreensaver's business here (--root)");
    }
    HintWindowKind(params.Dialog);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!params.Dialog) flags |= SDL_WINDOW_RESIZABLE;
    // Centred by its client area for a start: where no frame size is ever
    // told, that is the best guess.
    const int x = params.Centred ? int(SDL_WINDOWPOS_CENTERED) : params.Left;
    const int y = params.Centred ? int(SDL_WINDOWPOS_CENTERED) : params.Top;
    const std::string caption(params.Caption);
    // The client size at the desktop's scale.
    const int width = params.ClientWidth * Scale_, height = params.ClientHeight * Scale_;
    SDL_Window* window = SDL_CreateWindow(caption.c_str(), x, y, width, height, flags);
    if (!window) throw EDisplayUnavailable(std::string("cannot open the window (") + SDL_GetError() + ")");
    SetLegacyTitle(window, caption.c_str());
    TWindow entry;
    // A Wayland compositor places windows itself (backend.h).
    entry.CentrePending = params.Centred && !Wayland_;
    if (Scale_ != 1) entry.Scaled = TRect{0, 0, width, height};
    return Keep(std::move(entry), window, width, height);
  }

  // Takes the window made into the list, with its pixels at that size (0 by
  // 0: the window's own); a window whose pixels cannot be had is destroyed.
  TWindowHandle Keep(TWindow entry, SDL_Window* window, int width, int height) {
    entry.Window = window;
    entry.Handle = SDL_GetWindowID(window);
    try {
      entry.Pixels = std::make_unique<TSdlWindow>(window, width, height);
    } catch (...) {
      SDL_DestroyWindow(window);
      throw;
    }
    Windows_.push_back(std::move(entry));
    Last_ = nullptr;
    return Windows_.back().Handle;
  }

  void DestroyWindow(TWindowHandle handle) override {
    auto it = std::find_if(Windows_.begin(), Windows_.end(), [handle](const TWindow& w) { return w.Handle == handle; });
    if (it == Windows_.end()) return;
    SDL_DestroyWindow(it->Window);
    Windows_.erase(it);
    Last_ = nullptr;
  }

  void ShowWindow(TWindowHandle handle, bool visible) override {
    TWindow* window = Find(handle);
    if (!window) return;
    if (window->Given != 0) {
      // Its owner maps and unmaps it. It shows something already (its
      // owner's black, or a desktop): the picture is drawn whole, as after
      // an exposure.
      if (visible) PushExposure(window->Handle);
      return;
    }
    if (!visible) {
      SDL_HideWindow(window->Window);
      return;
    }
    if (window->CentrePending && !window->EverShown) {
      // Before the window is mapped, its position is where the window
      // manager puts the frame's top left corner.
      if (const auto frame = AskFrameExtents(window->Window)) {
        CentreFrame(window->Window, *frame, /*clientPosition=*/false);
        window->CentrePending = false;
      }
    }
    window->EverShown = true;
    SDL_ShowWindow(window->Window);
    if (Wayland_) {
      KeepWaylandWindowSize(window->Window);
      // SDL's Wayland driver tells no exposure of a window shown: the
      // picture is drawn whole, as after the first mapping on X.
      PushExposure(window->Handle);
    }
  }

  int PictureAreas(TWindowHandle handle, std::span<TRect> areas) override {
    TWindow* window = Find(handle);
    if (!window || areas.empty()) return 0;
    int width = 0, height = 0;
    SDL_GetWindowSize(window->Window, &width, &height);
    areas[0] = TRect{0, 0, width, height};
    return 1;
  }

  bool ShownClientArea(TWindowHandle handle, TRect& area) override {
    const TWindow* window = Find(handle);
    if (!window || window->Scaled.Right == 0) return false;
    area = window->Scaled;
    return true;
  }

  void FillRect(TWindowHandle handle, const TRect& rect, TColor color) override {
    TWindow* window = Find(handle);
    if (!window) throw EOutOfResources("ウィンドウがありません");
    window->Pixels->Fill(rect, color);
  }

  // Held back until the display's next refresh unless it is due; WaitEvents
  // comes round to what is held back.
  bool Flush(TWindowHandle handle) override {
    TWindow* window = Find(handle);
    return window ? window->Pixels->Flush(MonotonicNanoseconds()) : true;
  }

  void WaitEvents(int maxWaitMs) override { Round(maxWaitMs); }

  bool StartTimer(TTimerId timer, std::uint32_t intervalMs) override {
    return Timers_.Start(timer, intervalMs, TimerMilliseconds(MonotonicNanoseconds()));
  }

  void StopTimer(TTimerId timer) override { Timers_.Stop(timer); }

  // The box is a window of the backend's own. Until it is dismissed a nested
  // loop runs the rounds of the program's loop: the box gets the events of
  // its window, the sink those of the program's windows (it handles their
  // timers and paints and passes over their input) and the due timers. When
  // the sink wants no more (a stop signal came), the box goes at once.
  int ShowMessageBox(const TMessageBoxRequest& request) override {
    TSdlDialog dialog(request, OwnerOfBox(), Scale_);
    if (!dialog.Shown()) {
      WriteReportLine(request.Caption, request.Text);
      return -1;
    }
    // A font that cannot show every character of the text shows boxes for
    // them: the report goes to standard error as well.
    if (!dialog.ShowsEveryCharacter()) WriteReportLine(request.Caption, request.Text);
    Dialogs_.push_back(&dialog);
    bool more = true;
    while (more && !dialog.Done()) more = Round(-1);
    Dialogs_.pop_back();
    // The box had the keyboard. Where no window manager runs, the focus
    // would go to no window when the box goes, and Esc would reach nothing:
    // it goes back to the box beneath, or to the program's window.
    if (dialog.Done()) {
      if (!Dialogs_.empty()) {
        Dialogs_.back()->Raise();
      } else if (SDL_Window* owner = OwnerOfBox()) {
        GiveKeyboard(owner);
      }
    }
    return dialog.Done() ? dialog.Result() : -1;
  }

  std::uint32_t Milliseconds() override {
    // Since the system started, counting the time it was suspended, as the
    // program's clock must: a clock that stops during suspend would make
    // the animation resume where it stood.
    timespec now{};
#ifdef CLOCK_BOOTTIME
    clock_gettime(CLOCK_BOOTTIME, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
  }

  // Linux timers already have a 1 ms resolution: every request of 1 ms or
  // more succeeds; a request of 0 ms is refused.
  std::uint32_t RequestTimerResolution(std::uint32_t ms) override { return ms >= 1 ? 0u : 1u; }

 private:
  // One round of the loop: waits until an event comes, the next timer is
  // due or a picture held back is due (at most maxWaitMs when not negative),
  // hands out the pending events, a stop signal that came, then at most one
  // due timer, and hands over the pictures that are due. False once the sink
  // wants no more.
  bool Round(int maxWaitMs) {
    TNanoseconds now = MonotonicNanoseconds();
    const TNanoseconds until = WaitEnd(now, maxWaitMs);
    SDL_Event event;
    bool got = false;
    // A wait may end a little before its time: SDL's own counts whole
    // milliseconds from a clock that may be about to tick. The round waits on
    // until what it waited for is there, so a round that ends has done its
    // work.
    while (true) {
      // Rounded up: a wait of whole milliseconds never ends before until.
      const TNanoseconds left = std::clamp<TNanoseconds>(until - now, 0, StopSignalCheckMs * TNanoseconds{1000000});
      int wait = until < 0 ? -1 : static_cast<int>((left + 999999) / 1000000);
      if (!SignalsWakeTheWait() && (wait < 0 || wait > StopSignalCheckMs)) wait = StopSignalCheckMs;
      got = NextEvent(event, wait, now);
      if (got || (until >= 0 && now >= until) || SignalCame()) break;
    }
    bool more = true;
    if (got) {
      more = Deliver(event);
      // The rest of what is pending now; SDL_PollEvent stops at the end of
      // the current batch even when handlers add more.
      for (int handed = 1; more && handed < EventsPerRound && SDL_PollEvent(&event); ++handed) more = Deliver(event);
      now = MonotonicNanoseconds();
    }
    if (!more) return false;
    if (SignalCame()) {
      SignalHanded_ = true;
      TEvent quit;
      quit.Kind = TEventKind::Quit;
      quit.Signal = Signals_->Caught();
      if (!Hand(quit)) return false;
    }
    bool ticked = false;
    if (const TTimerId due = Timers_.TakeDue(TimerMilliseconds(now))) {
      TEvent tick;
      tick.Kind = TEventKind::Timer;
      tick.Timer = due;
      if (!Hand(tick)) return false;
      ticked = true;
    }
    // Usually the frame's own flush has handed over whatever was due.
    for (TWindow& window : Windows_) {
      if (!window.Pixels->HandOverPending()) continue;
      if (ticked) now = MonotonicNanoseconds(), ticked = false;
      window.Pixels->HandOverIfDue(now);
    }
    return true;
  }

  // Draws on the X window given (0: the root window), as xscreensaver's hacks
  // do: on the window itself, at its size, without taking its input.
  TWindowHandle MakeGivenWindow(std::uint64_t given) {
    if (Wayland_) {
      // No protocol gives a Wayland client another's window, nor a screen
      // saver's place: the options make no sense here.
      throw EWindowKindUnavailable("--root and --window-id need an X display: Wayland has no screen saver windows to "
                                   "draw on");
    }
    if (!X11_) throw EDisplayUnavailable("a window can be given only on an X display");
    const auto xwindow = X11GivenWindow(static_cast<unsigned long>(given));
    if (!xwindow) {
      char id[32];
      SDL_snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(given));
      throw EDisplayUnavailable(std::string("there is no window ") + id + " on the display");
    }
    // Nothing of the window is SDL's to change: no drop target is declared
    // on it, and its pixels go by SDL's plain surface, as our own windows'.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Its owner may destroy it at any moment, also while SDL takes it (then
    // SDL cannot learn its visual) and before its end is asked to be told:
    // a window gone by then ends the program as its end would.
    const auto gone = [&xwindow] { return !X11GivenWindow(*xwindow); };
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(*xwindow)));
    if (!window) {
      const std::string refusal = SDL_GetError();
      if (gone()) throw EGivenWindowGone();
      throw EDisplayUnavailable("cannot draw on the window given (" + refusal + ")");
    }
    // (SDL leaves a window it did not make alone when it is destroyed.)
    if (!WatchGivenWindow(window)) {
      SDL_DestroyWindow(window);
      throw EGivenWindowGone();
    }
    TWindow entry;
    entry.Given = *xwindow;
    try {
      return Keep(std::move(entry), window, 0, 0);
    } catch (const EDisplayUnavailable&) {
      // Its pixels could not be had because it went meanwhile.
      if (gone()) throw EGivenWindowGone();
      throw;
    }
  }

  // Raises an exposure of the window at the next round.
  static void PushExposure(TWindowHandle handle) {
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.windowID = handle;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&expose);
  }

  // Whether a stop signal came that the sink has not been handed yet.
  bool SignalCame() { return Signals_ && !SignalHanded_ && Signals_->Arrived(); }

  // Whether the wait for events wakes at once for a stop signal.
  bool SignalsWakeTheWait() { return DisplayWait_ && Signals_ && Signals_->WakeDescriptor() >= 0; }

  // The program's window on the screen that a box belongs to, if any.
  SDL_Window* OwnerOfBox() const {
    for (const TWindow& window : Windows_) {
      if (SDL_GetWindowFlags(window.Window) & SDL_WINDOW_SHOWN) return window.Window;
    }
    return nullptr;
  }

  // While boxes are up, the events of their windows go to them; a program's
  // window that the user turns to brings the top box forward. True when the
  // event was the boxes' business.
  bool DeliverToBoxes(const SDL_Event& event) {
    if (Dialogs_.empty()) return false;
    const Uint32 window = WindowOfEvent(event);
    for (TSdlDialog* dialog : Dialogs_) {
      if (window != 0 && dialog->WindowId() == window) {
        dialog->HandleEvent(event, dialog == Dialogs_.back());
        return true;
      }
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Dialogs_.back()->Raise();
    return false;
  }

  // Timers count on the monotonic clock: their periods are the program's
  // own, and a clock that jumped would bunch or hold back their events.
  static std::uint32_t TimerMilliseconds(TNanoseconds now) { return static_cast<std::uint32_t>(now / 1000000); }

  // When the round's wait ends, on the monotonic clock: when the next timer
  // is due, the first picture held back is due, or maxWaitMs have passed,
  // whichever comes first; -1 when nothing ends it.
  TNanoseconds WaitEnd(TNanoseconds now, int maxWaitMs) const {
    TNanoseconds until = -1;
    const auto first = [&until](TNanoseconds at) {
      if (until < 0 || at < until) until = at;
    };
    // A timer is due once the clock's millisecond reaches its own.
    if (const int timer = Timers_.MillisecondsToNext(TimerMilliseconds(now)); timer >= 0) {
      first((now / 1000000 + timer) * 1000000);
    }
    // A picture held back goes to the display when it is due, even when no
    // frame comes after it.
    for (const TWindow& window : Windows_) {
      if (window.Pixels->HandOverPending()) first(window.Pixels->HandOverDue());
    }
    if (maxWaitMs >= 0) first(now + maxWaitMs * TNanoseconds{1000000});
    return until;
  }

  // The next of SDL's events, waiting up to wait ms for one (no limit when
  // negative): on X and Wayland by the backend's own wait (x11_wait.h,
  // wayland_wait.h), elsewhere, or with SELVANE_SDL_WAIT=1, by SDL's. now:
  // the clock when the wait began; when it ended, on return.
  bool NextEvent(SDL_Event& event, int wait, TNanoseconds& now) {
    if (!DisplayWaitAsked_ && !Windows_.empty()) {
      DisplayWaitAsked_ = true;
      const int wake = Signals_ ? Signals_->WakeDescriptor() : -1;
      DisplayWait_ = TX11Wait::For(Windows_.front().Window, wake);
      if (!DisplayWait_) DisplayWait_ = TWaylandWait::For(Windows_.front().Window, wake);
    }
    const bool got = DisplayWait_ ? DisplayWait_->Next(event, wait) : SDL_WaitEventTimeout(&event, wait) != 0;
    now = MonotonicNanoseconds();
    return got;
  }

  TWindow* Find(TWindowHandle handle) {
    // Every fill asks: the window of the last one is the likely answer.
    if (Last_ && Last_->Handle == handle) return Last_;
    for (TWindow& window : Windows_) {
      if (window.Handle == handle) return Last_ = &window;
    }
    return nullptr;
  }

  bool Hand(TEvent& event) { return Sink_ ? Sink_->HandleEvent(event) : true; }

  // One of SDL's events as the toolkit's; false once the sink wants no more.
  bool Deliver(const SDL_Event& event) {
    if (DeliverToBoxes(event)) return true;
    switch (event.type) {
      case SDL_QUIT: {
        // The session ends (the stop signals are the backend's own).
        TEvent quit;
        quit.Kind = TEventKind::Quit;
        return Hand(quit);
      }
      case SDL_WINDOWEVENT: {
        TWindow* window = Find(event.window.windowID);
        if (!window) return true;
        window->Pixels->Notice(event.window.event);
        if (window->CentrePending && window->EverShown) {
          // Where the window manager did not tell the frame before mapping
          // (it may be slow to answer on a busy machine), SDL learns it once
          // the window is framed: each event after mapping tries until then.
          window->CentrePending = !CentreByKnownFrame(window->Window);
        }
        TEvent out;
        out.Window = window->Handle;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            out.Kind = TEventKind::Exposure;
            return Hand(out);
          case SDL_WINDOWEVENT_CLOSE:
            out.Kind = TEventKind::CloseRequest;
            return Hand(out);
          default:
            return true;
        }
      }
      case SDL_SYSWMEVENT: {
        // The window the program was given is gone: it ends quietly.
        for (const TWindow& window : Windows_) {
          if (window.Given != 0 && X11WindowDestroyed(event, window.Given)) {
            TEvent quit;
            quit.Kind = TEventKind::Quit;
            return Hand(quit);
          }
        }
        return true;
      }
      case SDL_KEYDOWN: {
        const std::uint16_t key = VirtualKeyOf(event.key.keysym.sym);
        if (key == 0) return true;
        TEvent down;
        down.Kind = TEventKind::KeyDown;
        down.Window = event.key.windowID;
        down.Key = key;
        // The modifiers come with the event, not from the keyboard's state
        // now.
        down.Shift = ShiftOf(event.key.keysym.mod);
        if (!Hand(down)) return false;
        // Alt+F4 is the window's close command. A window manager usually
        // takes it; without one it reaches the window as a key, and when the
        // handler has left it as it was, the window closes.
        if (down.Key == vkF4 && down.Shift.Alt) {
          TEvent close;
          close.Kind = TEventKind::CloseRequest;
          close.Window = down.Window;
          return Hand(close);
        }
        return true;
      }
      default:
        return true;
    }
  }

  TEventSink* Sink_ = nullptr;
  bool Opened_ = false;
  bool Closed_ = false;
  bool LeaveToExit_ = false;
  bool X11_ = false;
  // The desktop's whole scale (platform/desktop_scale.h), read once at the
  // start: the program's windows and boxes are made that many times their
  // size.
  int Scale_ = 1;
  bool Wayland_ = false;
  std::vector<TWindow> Windows_;
  TWindow* Last_ = nullptr;
  std::unique_ptr<TFullscreenFollower> Fullscreen_;
  // How WaitEvents waits on an X display or a Wayland compositor, once a
  // window shows which.
  std::unique_ptr<TDisplayWait> DisplayWait_;
  bool DisplayWaitAsked_ = false;
  TTimerScheduler Timers_;
  std::optional<TStopSignals> Signals_;
  // The signal that came has been handed to the sink as a quit.
  bool SignalHanded_ = false;
  // The boxes up, one inside another; the last is on top.
  std::vector<TSdlDialog*> Dialogs_;
};

}  // namespace

std::unique_ptr<TBackend> MakeSdlBackend() { return std::make_unique<TSdlBackend>(); }

}  // namespace sdl

std::unique_ptr<TBackend> MakeSystemBackend() { return sdl::MakeSdlBackend(); }

}  // namespace selvane::platform
