// The backend contract over Win32: the thread's message queue as the event
// loop, one window procedure for every window, window timers on a hidden
// message-only window, GDI fills through a window's DC with the DC brush,
// and timeGetTime / timeBeginPeriod from winmm. The kinds of window are made
// and looked after in files of their own: the program's (own_window.h), the
// screen saver's over the whole screen (screen_window.h) and its preview in
// a window Windows gives (preview_window.h); the message box is
// system_box.h.
#include "platform/win32/win32_backend.h"

#include "system/windows_api.h"

#include <mmsystem.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/errors.h"
#include "platform/system_backend.h"
#include "platform/win32/event_relay.h"
#include "platform/win32/own_window.h"
#include "platform/win32/preview_window.h"
#include "platform/win32/screen_window.h"
#include "platform/win32/system_box.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_window.h"

namespace selvane::platform {

namespace win32 {

namespace {

constexpr wchar_t TimerClassName[] = L"SelvaneTimers";

// Messages taken in one round before the round ends, so a flood of input
// cannot hold the frames back for long.
constexpr int MessagesPerRound = 256;

// A colour with the top bit set names a desktop colour by its index in the
// low byte; every other colour is already a COLORREF (0x00BBGGRR).
COLORREF ColorRefOf(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  if (value & 0x80000000u) return GetSysColor(static_cast<int>(value & 0xFFu));
  return static_cast<COLORREF>(value & 0x00FFFFFFu);
}

TShiftState ShiftNow(LPARAM lParam) {
  // GetKeyState answers as of the message being handled, not the keyboard
  // now. Bit 29 of a key message is the Alt key held with it.
  return TShiftState{(GetKeyState(VK_SHIFT) & 0x8000) != 0,
                     (lParam & (LPARAM{1} << 29)) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0,
                     (GetKeyState(VK_CONTROL) & 0x8000) != 0};
}

class TWin32Backend final : public TBackend {
 public:
  ~TWin32Backend() override { Close(); }

  void SetEventSink(TEventSink* sink) override { Relay_.SetSink(sink); }

  void Open() override {
    if (Opened_) return;
    Instance_ = GetModuleHandleW(nullptr);
    Windows_.Open(Instance_, &TWin32Backend::FormProc, this);

    WNDCLASSEXW timers{};
    timers.cbSize = sizeof timers;
    timers.lpfnWndProc = &TWin32Backend::TimerProc;
    timers.hInstance = Instance_;
    timers.lpszClassName = TimerClassName;
    if (!RegisterClassExW(&timers)) throw EDisplayUnavailable("cannot register the timer class: " + LastError());
    TimerClass_ = true;
    // The window timers belong to a hidden window of their own, which only
    // takes messages: they run whatever the forms' windows do.
    TimerWindow_ = CreateWindowExW(0, TimerClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance_, this);
    if (!TimerWindow_) throw EDisplayUnavailable("cannot make the timer window: " + LastError());
    Opened_ = true;
  }

  void Close() override {
    if (Closed_) return;
    Closed_ = true;
    Windows_.Close();
    if (TimerWindow_) ::DestroyWindow(TimerWindow_);
    TimerWindow_ = nullptr;
    if (TimerClass_) UnregisterClassW(TimerClassName, Instance_);
    TimerClass_ = false;
  }

  TWindowHandle MakeWindow(const TWindowParams& params) override {
    if (!Opened_ || Closed_) throw EDisplayUnavailable("the window system is not open");
    switch (params.Kind) {
      case TWindowKind::Given: {
        const TWindowHandle handle = MakePreviewWindow(Windows_, params);
        Previews_.Started();
        return handle;
      }
      case TWindowKind::Screen:
        return MakeScreenWindow(Windows_, params);
      default:
        return MakeOwnWindow(Windows_, params);
    }
  }

  void DestroyWindow(TWindowHandle handle) override { Windows_.Destroy(handle); }

  void ShowWindow(TWindowHandle handle, bool visible) override {
    const TWindow* window = Windows_.Find(handle);
    if (!window) return;
    if (!visible) {
      ::ShowWindow(window->Hwnd, SW_HIDE);
      return;
    }
    switch (window->Kind) {
      case TWindowKind::Given:
        ShowPreviewWindow(window->Hwnd);
        return;
      case TWindowKind::Screen:
        ShowScreenWindow(window->Hwnd);
        return;
      default:
        ::ShowWindow(window->Hwnd, SW_SHOWNORMAL);
        SetForegroundWindow(window->Hwnd);
        return;
    }
  }

  int PictureAreas(TWindowHandle handle, std::span<TRect> areas) override {
    const TWindow* window = Windows_.Find(handle);
    if (!window || areas.empty()) return 0;
    if (window->Kind == TWindowKind::Screen) {
      // The picture on every monitor.
      if (const int count = MonitorAreas(areas)) return count;
    }
    RECT client{};
    GetClientRect(window->Hwnd, &client);
    areas[0] = TRect{0, 0, client.right, client.bottom};
    return 1;
  }

  bool ShownClientArea(TWindowHandle handle, TRect& area) override {
    const TWindow* window = Windows_.Find(handle);
    if (!window || window->Kind != TWindowKind::Own || window->Scale == 1) return false;
    area = TRect{0, 0, window->ClientWidth * window->Scale, window->ClientHeight * window->Scale};
    return true;
  }

  void FillRect(TWindowHandle handle, const TRect& rect, TColor color) override {
    TWindow* window = Windows_.Find(handle);
    if (!window) throw EOutOfResources("ウィンドウがありません");
    if (!window->Dc) {
      window->Dc = GetDC(window->Hwnd);
      if (!window->Dc) {
        if (Previews_.WentAway(*window)) return;
        throw EOutOfResources("ウィンドウに描画できません (" + LastError() + ")");
      }
    }
    // The DC brush takes a new colour without a brush being made; GDI
    // leaves out what lies beyond the client area.
    SetDCBrushColor(window->Dc, ColorRefOf(color));
    const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
    if (area.left >= area.right || area.top >= area.bottom) return;
    if (!::FillRect(window->Dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)))) {
      if (Previews_.WentAway(*window)) return;
      throw EOutOfResources("ウィンドウに描画できません (" + LastError() + ")");
    }
  }

  bool Flush(TWindowHandle handle) override {
    TWindow* window = Windows_.Find(handle);
    if (window) ReleaseDrawing(*window);
    // GDI draws on the window itself: nothing is lost between flushes.
    return true;
  }

  void WaitEvents(int maxWaitMs) override {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      const DWORD wait = Previews_.Wait(maxWaitMs < 0 ? INFINITE : static_cast<DWORD>(maxWaitMs), Windows_);
      // Wakes for any message, a window timer coming due among them.
      MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    Relay_.StartRound();
    // The queue hands out posted messages and input first, then paint
    // requests, and a timer's message only when nothing else is waiting: the
    // round ends after it, so at most one timer event is handed per round.
    for (int taken = 0; !Relay_.Ending() && taken < MessagesPerRound && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
         ++taken) {
      if (msg.message == WM_QUIT) {
        HandQuit();
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      Relay_.RethrowPending();
      if (msg.message == WM_TIMER) break;
    }
    if (!Relay_.Ending() && Previews_.Look(Windows_)) PreviewGone();
  }

  bool StartTimer(TTimerId timer, std::uint32_t intervalMs) override {
    // The system raises an interval below its minimum (10 ms) to it; an
    // existing timer of the same number is restarted with the new one.
    return TimerWindow_ && SetTimer(TimerWindow_, static_cast<UINT_PTR>(timer), intervalMs, nullptr) != 0;
  }

  void StopTimer(TTimerId timer) override {
    if (TimerWindow_) KillTimer(TimerWindow_, static_cast<UINT_PTR>(timer));
  }

  int ShowMessageBox(const TMessageBoxRequest& request) override { return Boxes_.Show(request, Relay_); }

  std::uint32_t Milliseconds() override { return timeGetTime(); }

  std::uint32_t RequestTimerResolution(std::uint32_t ms) override { return timeBeginPeriod(ms); }

 private:
  // Hands an event to the sink; the program ending while a box is up takes
  // the box away at once.
  bool Hand(TEvent& event) {
    const bool more = Relay_.Hand(event);
    if (!more) Boxes_.EndAll();
    return more;
  }

  // The program is to end: the session's end, the loop's quit message, or
  // a preview's window gone.
  void HandQuit() {
    TEvent quit;
    quit.Kind = TEventKind::Quit;
    Hand(quit);
  }

  // A preview's window is gone: the program ends, told once.
  void PreviewGone() {
    if (Previews_.TellGone()) HandQuit();
  }

  static TWin32Backend* BackendOf(HWND hwnd, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<TWin32Backend*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }

  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TWin32Backend* self = BackendOf(hwnd, message, lParam);
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->FormMessage(hwnd, message, wParam, lParam);
  }

  static LRESULT CALLBACK TimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TWin32Backend* self = BackendOf(hwnd, message, lParam);
    if (self && message == WM_TIMER) {
      TEvent tick;
      tick.Kind = TEventKind::Timer;
      tick.Timer = static_cast<TTimerId>(wParam);
      self->Hand(tick);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  LRESULT FormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TWindow* window = Windows_.FindHwnd(hwnd);
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    TEvent event;
    event.Window = window->Handle;
    if (window->Kind == TWindowKind::Screen) {
      if (UserReturned(*window, message, lParam)) {
        event.Kind = TEventKind::CloseRequest;
        Hand(event);
        return 0;
      }
      if (const auto answer = ScreenMessage(hwnd, message, wParam)) return *answer;
    }
    if (window->Kind == TWindowKind::Given && message == WM_DESTROY && !Closed_) {
      // Destroyed with the window it was shown in.
      PreviewGone();
      return 0;
    }
    switch (message) {
      case WM_ERASEBKGND:
        // The paint event clears the background itself.
        return 1;
      case WM_PAINT: {
        // The invalid part is counted valid at once, so the request does not
        // come again; the toolkit then clears the client area and raises the
        // paint event, and a part invalidated meanwhile asks anew.
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        event.Kind = TEventKind::Exposure;
        Hand(event);
        return 0;
      }
      case WM_CLOSE:
        // The close box, the window menu's Close and Alt+F4 (which the
        // system turns into this): the toolkit decides; the window is not
        // destroyed here.
        event.Kind = TEventKind::CloseRequest;
        Hand(event);
        return 0;
      case WM_GETDPISCALEDSIZE:
        // The size the window will have at the new monitor's scale, asked
        // before the move, so that the position the system suggests with
        // WM_DPICHANGED is for that size.
        if (window->Kind == TWindowKind::Own) {
          *reinterpret_cast<SIZE*>(lParam) = OwnSizeAt(*window, LOWORD(wParam));
          return TRUE;
        }
        return FALSE;
      case WM_DPICHANGED:
        if (window->Kind == TWindowKind::Own) FollowMonitor(*window, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      case WM_ENDSESSION:
        if (wParam) HandQuit();
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        event.Kind = TEventKind::KeyDown;
        event.Key = static_cast<std::uint16_t>(wParam);
        event.Shift = ShiftNow(lParam);
        Hand(event);
        // The key the handler left has the system's own effect (Alt+F4
        // closes through WM_CLOSE, Alt opens the window menu); a key it
        // cleared, or whose handler failed, has none.
        if (event.Key == 0) return 0;
        return DefWindowProcW(hwnd, message, event.Key, lParam);
      }
      default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
  }

  HINSTANCE Instance_ = nullptr;
  bool Opened_ = false;
  bool Closed_ = false;
  bool TimerClass_ = false;
  HWND TimerWindow_ = nullptr;
  TWindowList Windows_;
  TEventRelay Relay_;
  TPreviewWatch Previews_;
  TSystemBoxes Boxes_;
};

}  // namespace

std::unique_ptr<TBackend> MakeWin32Backend() { return std::make_unique<TWin32Backend>(); }

}  // namespace win32

std::unique_ptr<TBackend> MakeSystemBackend() { return win32::MakeWin32Backend(); }

}  // namespace selvane::platform
