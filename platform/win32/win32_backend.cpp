// The backend contract over Win32: top-level windows of a class of our own,
// GDI fills through the window's DC with the DC brush, the thread's message
// queue as the event loop, window timers on a hidden message-only window,
// MessageBoxW, and timeGetTime / timeBeginPeriod from winmm. For the screen
// saver also a window over the whole screen that the user's first touch
// closes, and a child window in the preview window Windows gives.
//
// The program is aware of each monitor's scale (its manifest): a window of
// its own is made at the whole scale of its monitor (platform/desktop_scale.h)
// and follows it when moved to a monitor of another (WM_DPICHANGED); the
// screen saver's windows have the real pixels of what they cover, which the
// toolkit fits the picture into.
#include "platform/win32/win32_backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <span>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_scale.h"
#include "platform/errors.h"
#include "platform/system_backend.h"

namespace selvane::platform {

namespace win32 {

namespace {

constexpr wchar_t FormClassName[] = L"SelvaneForm";
constexpr wchar_t TimerClassName[] = L"SelvaneTimers";
// The program's icon among its resources (selvane.rc); a build without it
// leaves the system's default.
constexpr wchar_t IconName[] = L"SELVANE";

// Messages taken in one round before the round ends, so a flood of input
// cannot hold the frames back for long.
constexpr int MessagesPerRound = 256;

// How far the pointer may move over the screen saver before it counts as
// the user's return, in pixels either way: a table's tremor is not.
constexpr int PointerSlack = 4;

// How often the window a preview is shown in is looked at (whether it is
// still there, and its size), in milliseconds.
constexpr ULONGLONG PreviewCheckMs = 100;

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The text of the system's message for an error code, in the system's
// language, as UTF-8 without the line end it comes with.
std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size, nullptr, nullptr);
  }
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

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

// A function of a system DLL that earlier systems lack; nullptr there.
template <class TFunction>
TFunction SystemFunction(const wchar_t* module, const char* name) {
  // (Through a function of no arguments: the cast GCC takes as meant.)
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(module), name)));
}

// The dots per inch of the monitor a window is on, as the program is told
// them: the program declares itself aware of each monitor's own (its
// manifest), so the system scales nothing of it and its windows' sizes are
// real pixels. Asked of the system where it can tell (Windows 10 1607 and
// later, looked up so that the program still starts on earlier ones), else
// the desktop's, which those systems have one of.
UINT DpiOf(HWND hwnd) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = SystemFunction<TGetDpiForWindow>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow) {
    if (const UINT dpi = getDpiForWindow(hwnd)) return dpi;
  }
  UINT dpi = 96;
  if (HDC screen = GetDC(nullptr)) {
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
  }
  return dpi > 0 ? dpi : 96;
}

// The window's size for a client area of that size, its frame drawn at the
// given dots per inch (a title bar is as much larger as its text).
SIZE FramedSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
  using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = SystemFunction<TAdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, dpi)) AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// Gives the window the size whose client area is width by height, from its
// size now, measured: the frame a system draws need not be the one it
// reckons with (Wine draws its own at the desktop's scale, whatever the
// monitor's). Gives the window's size, frame included.
SIZE MatchClientArea(HWND hwnd, int width, int height) {
  RECT window{}, client{};
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  SIZE size{window.right - window.left, window.bottom - window.top};
  if (client.right != width || client.bottom != height) {
    size.cx += width - client.right;
    size.cy += height - client.bottom;
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return size;
}

// One window of the backend. The DC is taken at the first fill after a
// flush and given back at the flush, as a canvas binds the window's DC on
// its first drawing call and releases it by itself.
struct TWindow {
  HWND Hwnd = nullptr;
  TWindowHandle Handle = 0;
  HDC Dc = nullptr;
  TWindowKind Kind = TWindowKind::Own;
  // Own: the client size the form asked for, its frame, and the whole scale
  // of the monitor the window is on (platform/desktop_scale.h): the client
  // area is Scale times the size asked for.
  int ClientWidth = 0;
  int ClientHeight = 0;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int Scale = 1;
  // Given: the window whose client area this child covers.
  HWND Parent = nullptr;
  // Screen: where the first mouse message found the pointer.
  bool PointerSeen = false;
  POINT Pointer{};
};

// The monitors' rectangles, in the order the system lists them.
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM out) {
  reinterpret_cast<std::vector<RECT>*>(out)->push_back(*rect);
  return TRUE;
}

RECT VirtualScreen() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

class TWin32Backend final : public TBackend {
 public:
  ~TWin32Backend() override { Close(); }

  void SetEventSink(TEventSink* sink) override { Sink_ = sink; }

  void Open() override {
    if (Opened_) return;
    Instance_ = GetModuleHandleW(nullptr);

    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = &TWin32Backend::FormProc;
    form.hInstance = Instance_;
    form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    form.hIcon = static_cast<HICON>(LoadImageW(Instance_, IconName, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    form.hIconSm = static_cast<HICON>(LoadImageW(Instance_, IconName, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    // No background brush: the toolkit clears the client area itself before
    // each paint event, to the form's colour.
    form.hbrBackground = nullptr;
    form.lpszClassName = FormClassName;
    if (!RegisterClassExW(&form)) throw EDisplayUnavailable("cannot register the window class: " + LastError());
    FormClass_ = true;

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
    for (TWindow& window : Windows_) {
      ReleaseDrawing(window);
      ::DestroyWindow(window.Hwnd);
    }
    Windows_.clear();
    if (TimerWindow_) ::DestroyWindow(TimerWindow_);
    TimerWindow_ = nullptr;
    if (TimerClass_) UnregisterClassW(TimerClassName, Instance_);
    if (FormClass_) UnregisterClassW(FormClassName, Instance_);
    TimerClass_ = FormClass_ = false;
  }

  TWindowHandle MakeWindow(const TWindowParams& params) override {
    if (!Opened_ || Closed_) throw EDisplayUnavailable("the window system is not open");
    if (params.Kind == TWindowKind::Given) return MakePreviewWindow(params);
    if (params.Kind == TWindowKind::Screen) return MakeScreenWindow(params);
    // A dialog frame: caption and close box, no minimise or maximise box,
    // not resizable. WS_EX_APPWINDOW gives it its button on the taskbar.
    const DWORD style = params.Dialog ? WS_POPUP | WS_CAPTION | WS_SYSMENU : WS_OVERLAPPEDWINDOW;
    const DWORD exStyle = params.Dialog ? WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW : WS_EX_APPWINDOW;
    RECT frame{0, 0, params.ClientWidth, params.ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    int x = params.Left + frame.left;
    int y = params.Top + frame.top;
    if (params.Centred) {
      // The frame, as the user sees it, centred on the screen.
      x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    const std::wstring caption = Wide(params.Caption);
    HWND hwnd = CreateWindowExW(exStyle, FormClassName, caption.c_str(), style, x, y, width, height, nullptr,
                                nullptr, Instance_, this);
    if (!hwnd) throw EDisplayUnavailable("cannot make the window: " + LastError());
    // Made at the client size asked for; its monitor's scale is known once
    // it exists, and the window, still hidden, takes the size that scale
    // gives it.
    const UINT dpi = DpiOf(hwnd);
    const int scale = WholeScale(ScaleOfDpi(dpi));
    if (scale != 1) {
      const SIZE framed = FramedSize(params.ClientWidth * scale, params.ClientHeight * scale, style, exStyle, dpi);
      SetWindowPos(hwnd, nullptr, 0, 0, framed.cx, framed.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      const SIZE scaled = MatchClientArea(hwnd, params.ClientWidth * scale, params.ClientHeight * scale);
      if (params.Centred) {
        x = (GetSystemMetrics(SM_CXSCREEN) - scaled.cx) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - scaled.cy) / 2;
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    if (params.Dialog) {
      // The window menu offers what the frame allows: move and close.
      if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
        for (const UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(menu, command, MF_BYCOMMAND);
      }
    }
    TWindow window;
    window.Hwnd = hwnd;
    window.Handle = ++LastHandle_;
    window.ClientWidth = params.ClientWidth;
    window.ClientHeight = params.ClientHeight;
    window.Style = style;
    window.ExStyle = exStyle;
    window.Scale = scale;
    Windows_.push_back(window);
    return window.Handle;
  }

  void DestroyWindow(TWindowHandle handle) override {
    for (auto it = Windows_.begin(); it != Windows_.end(); ++it) {
      if (it->Handle != handle) continue;
      ReleaseDrawing(*it);
      const HWND hwnd = it->Hwnd;
      Windows_.erase(it);
      ::DestroyWindow(hwnd);
      return;
    }
  }

  void ShowWindow(TWindowHandle handle, bool visible) override {
    TWindow* window = Find(handle);
    if (!window) return;
    if (!visible) {
      ::ShowWindow(window->Hwnd, SW_HIDE);
      return;
    }
    if (window->Kind == TWindowKind::Given) {
      // The preview takes nothing from the settings it is shown in: not the
      // keyboard, not the activation. Showing it paints it.
      ::ShowWindow(window->Hwnd, SW_SHOWNA);
      return;
    }
    ::ShowWindow(window->Hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(window->Hwnd);
    if (window->Kind == TWindowKind::Screen) {
      SetFocus(window->Hwnd);
      // Hidden for as long as the screen saver shows.
      while (ShowCursor(FALSE) >= 0) {
      }
    }
  }

  int PictureAreas(TWindowHandle handle, std::span<TRect> areas) override {
    TWindow* window = Find(handle);
    if (!window || areas.empty()) return 0;
    if (window->Kind == TWindowKind::Screen) {
      // The picture on every monitor: each monitor's part of the window,
      // which covers the virtual screen from its top left corner.
      std::vector<RECT> monitors;
      EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
      const RECT screen = VirtualScreen();
      int count = 0;
      for (const RECT& m : monitors) {
        if (count == static_cast<int>(areas.size())) break;
        areas[static_cast<std::size_t>(count++)] =
            TRect{m.left - screen.left, m.top - screen.top, m.right - screen.left, m.bottom - screen.top};
      }
      if (count > 0) return count;
    }
    RECT client{};
    GetClientRect(window->Hwnd, &client);
    areas[0] = TRect{0, 0, client.right, client.bottom};
    return 1;
  }

  bool ShownClientArea(TWindowHandle handle, TRect& area) override {
    const TWindow* window = Find(handle);
    if (!window || window->Kind != TWindowKind::Own || window->Scale == 1) return false;
    area = TRect{0, 0, window->ClientWidth * window->Scale, window->ClientHeight * window->Scale};
    return true;
  }

  void FillRect(TWindowHandle handle, const TRect& rect, TColor color) override {
    TWindow* window = Find(handle);
    if (!window) throw EOutOfResources("ウィンドウがありません");
    if (!window->Dc) {
      window->Dc = GetDC(window->Hwnd);
      if (!window->Dc) {
        if (PreviewWentAway(*window)) return;
        throw EOutOfResources("ウィンドウに描画できません (" + LastError() + ")");
      }
    }
    // The DC brush takes a new colour without a brush being made; GDI
    // leaves out what lies beyond the client area.
    SetDCBrushColor(window->Dc, ColorRefOf(color));
    const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
    if (area.left >= area.right || area.top >= area.bottom) return;
    if (!::FillRect(window->Dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)))) {
      if (PreviewWentAway(*window)) return;
      throw EOutOfResources("ウィンドウに描画できません (" + LastError() + ")");
    }
  }

  bool Flush(TWindowHandle handle) override {
    TWindow* window = Find(handle);
    if (window) ReleaseDrawing(*window);
    // GDI draws on the window itself: nothing is lost between flushes.
    return true;
  }

  void WaitEvents(int maxWaitMs) override {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      DWORD wait = maxWaitMs < 0 ? INFINITE : static_cast<DWORD>(maxWaitMs);
      // A preview's window may go at any moment and nothing says so: it is
      // looked at now and then (CheckPreviews), also while nothing is due.
      for (const TWindow& window : Windows_) {
        if (window.Kind == TWindowKind::Given && wait > PreviewCheckMs) wait = static_cast<DWORD>(PreviewCheckMs);
      }
      // Wakes for any message, a window timer coming due among them.
      MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    Ending_ = false;
    // The queue hands out posted messages and input first, then paint
    // requests, and a timer's message only when nothing else is waiting: the
    // round ends after it, so at most one timer event is handed per round.
    for (int taken = 0; !Ending_ && taken < MessagesPerRound && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
         ++taken) {
      if (msg.message == WM_QUIT) {
        TEvent quit;
        quit.Kind = TEventKind::Quit;
        Hand(quit);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      RethrowPending();
      if (msg.message == WM_TIMER) break;
    }
    if (!Ending_) CheckPreviews();
  }

  bool StartTimer(TTimerId timer, std::uint32_t intervalMs) override {
    // The system raises an interval below its minimum (10 ms) to it; an
    // existing timer of the same number is restarted with the new one.
    return TimerWindow_ && SetTimer(TimerWindow_, static_cast<UINT_PTR>(timer), intervalMs, nullptr) != 0;
  }

  void StopTimer(TTimerId timer) override {
    if (TimerWindow_) KillTimer(TimerWindow_, static_cast<UINT_PTR>(timer));
  }

  int ShowMessageBox(const TMessageBoxRequest& request) override {
    const std::wstring caption = Wide(request.Caption);
    const std::wstring text = Wide(request.Text);
    // Without an owner, centred on the screen; task-modal, so every window
    // of the program waits for it. Its own modal loop goes on dispatching
    // the other windows' paint and timer messages, which reach the sink.
    // The system's box has one button, OK, which Esc and the close box also
    // answer; the font is the system's.
    // Owned by the window of another program that asked for it (a screen
    // saver's settings), the box is modal to that window instead.
    // A window that does not exist (a stale or mistaken /c:HWND) owns
    // nothing: the system would refuse the box without a word, so it comes
    // unowned instead.
    HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.Owner));
    if (owner && !IsWindow(owner)) owner = nullptr;
    UINT type = MB_OK | MB_SETFOREGROUND | (owner ? 0 : MB_TASKMODAL);
    if (request.Type == mtError) type |= MB_ICONERROR;
    if (request.Type == mtInformation) type |= MB_ICONINFORMATION;
    const bool endingBefore = EndedDuringBox_;
    EndedDuringBox_ = false;
    ++BoxDepth_;
    const int result = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
    --BoxDepth_;
    const bool ended = EndedDuringBox_;
    EndedDuringBox_ = endingBefore || ended;
    RethrowPending();
    if (result == 0) {
      WriteReportLine(request.Caption, request.Text);
      return -1;
    }
    if (ended || request.Buttons.empty()) return -1;
    return 0;
  }

  std::uint32_t Milliseconds() override { return timeGetTime(); }

  std::uint32_t RequestTimerResolution(std::uint32_t ms) override { return timeBeginPeriod(ms); }

 private:
  static std::string LastError() { return SystemMessage(GetLastError()); }

  TWindowHandle Add(HWND hwnd, TWindowKind kind, HWND parent = nullptr) {
    TWindow window;
    window.Hwnd = hwnd;
    window.Handle = ++LastHandle_;
    window.Kind = kind;
    window.Parent = parent;
    Windows_.push_back(window);
    return window.Handle;
  }

  // The preview: a child window over the whole client area of the window
  // Windows gives (the settings' small picture of the screen).
  TWindowHandle MakePreviewWindow(const TWindowParams& params) {
    const HWND parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(params.Given));
    // The settings take the preview's window away as soon as another screen
    // saver is chosen, also before this one has started: nothing is left to
    // show, and nobody to tell.
    if (!IsWindow(parent)) throw EGivenWindowGone();
    RECT client{};
    GetClientRect(parent, &client);
    const std::wstring caption = Wide(params.Caption);
    HWND hwnd = CreateWindowExW(0, FormClassName, caption.c_str(), WS_CHILD | WS_CLIPSIBLINGS, 0, 0, client.right,
                                client.bottom, parent, nullptr, Instance_, this);
    if (!hwnd) {
      const std::string why = LastError();
      // The settings closed their picture while the preview started: its
      // work is done before it began.
      if (!IsWindow(parent)) throw EGivenWindowGone();
      throw EDisplayUnavailable("cannot make the preview window: " + why);
    }
    LastPreviewCheck_ = GetTickCount64();
    return Add(hwnd, TWindowKind::Given, parent);
  }

  // The screen saver: borderless, topmost, over every monitor, and without
  // a button on the taskbar.
  TWindowHandle MakeScreenWindow(const TWindowParams& params) {
    const RECT screen = VirtualScreen();
    const std::wstring caption = Wide(params.Caption);
    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, FormClassName, caption.c_str(), WS_POPUP,
                                screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                                nullptr, nullptr, Instance_, this);
    if (!hwnd) throw EDisplayUnavailable("cannot make the screen saver's window: " + LastError());
    return Add(hwnd, TWindowKind::Screen);
  }

  // A preview's window is looked at now and then: when it is gone, the
  // program ends (its child may have gone with it, or may be left in a
  // window that no longer shows); when its size changed, the preview
  // follows.
  void CheckPreviews() {
    const ULONGLONG now = GetTickCount64();
    if (now - LastPreviewCheck_ < PreviewCheckMs) return;
    LastPreviewCheck_ = now;
    for (TWindow& window : Windows_) {
      if (window.Kind != TWindowKind::Given) continue;
      if (!IsWindow(window.Parent) || !IsWindow(window.Hwnd)) {
        PreviewGone();
        return;
      }
      RECT parent{}, own{};
      GetClientRect(window.Parent, &parent);
      GetClientRect(window.Hwnd, &own);
      if (parent.right != own.right || parent.bottom != own.bottom) {
        // Drawn whole at its new size: the move repaints it.
        MoveWindow(window.Hwnd, 0, 0, parent.right, parent.bottom, TRUE);
      }
    }
  }

  // Whether a preview that could not be drawn on failed because its window,
  // or the one it was shown in, is gone: then the failure is no error, and
  // the look after this round finds it gone and ends the program, as any
  // look between frames would.
  bool PreviewWentAway(TWindow& window) {
    if (window.Kind != TWindowKind::Given || (IsWindow(window.Parent) && IsWindow(window.Hwnd))) return false;
    ReleaseDrawing(window);
    LastPreviewCheck_ = 0;
    return true;
  }

  void PreviewGone() {
    if (PreviewEnded_) return;
    PreviewEnded_ = true;
    TEvent quit;
    quit.Kind = TEventKind::Quit;
    Hand(quit);
  }

  // The user is back: any key, any button, or the pointer moved by more than
  // a few pixels from where the first mouse message found it (that one
  // comes as the window appears under a pointer that stands still).
  bool ScreenInput(TWindow& window, UINT message, LPARAM lParam) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_XBUTTONDOWN:
      case WM_MOUSEWHEEL:
      case WM_MOUSEHWHEEL:
        return true;
      case WM_MOUSEMOVE: {
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (!window.PointerSeen) {
          window.PointerSeen = true;
          window.Pointer = at;
          return false;
        }
        return std::abs(at.x - window.Pointer.x) > PointerSlack || std::abs(at.y - window.Pointer.y) > PointerSlack;
      }
      default:
        return false;
    }
  }

  // An Own window's size, frame included, on a monitor of that many dots
  // per inch.
  static SIZE OwnSizeAt(const TWindow& window, UINT dpi) {
    const int scale = WholeScale(ScaleOfDpi(dpi));
    return FramedSize(window.ClientWidth * scale, window.ClientHeight * scale, window.Style, window.ExStyle, dpi);
  }

  TWindow* Find(TWindowHandle handle) {
    for (TWindow& window : Windows_) {
      if (window.Handle == handle) return &window;
    }
    return nullptr;
  }

  TWindow* FindHwnd(HWND hwnd) {
    for (TWindow& window : Windows_) {
      if (window.Hwnd == hwnd) return &window;
    }
    return nullptr;
  }

  static void ReleaseDrawing(TWindow& window) {
    if (!window.Dc) return;
    // GDI keeps a thread's calls in a batch: they reach the screen now.
    GdiFlush();
    ReleaseDC(window.Hwnd, window.Dc);
    window.Dc = nullptr;
  }

  // An error must not unwind through the system's own frames (the window
  // procedure is called from DispatchMessage and from a message box's loop):
  // it is kept and raised again once the system has returned.
  bool Hand(TEvent& event) {
    if (!Sink_) return true;
    bool more = false;
    try {
      more = Sink_->HandleEvent(event);
    } catch (...) {
      if (!Pending_) Pending_ = std::current_exception();
      event.Key = 0;
    }
    if (!more) {
      Ending_ = true;
      // The program is ending while a box is up: the box goes at once.
      if (BoxDepth_ > 0) CloseBoxes();
    }
    return more;
  }

  // Closes the system's boxes of this thread (dialogs of the system's box
  // class), as their close box would.
  void CloseBoxes() {
    EndedDuringBox_ = true;
    EnumThreadWindows(GetCurrentThreadId(), &TWin32Backend::CloseBox, 0);
  }

  static BOOL CALLBACK CloseBox(HWND hwnd, LPARAM) {
    wchar_t name[16];
    if (GetClassNameW(hwnd, name, 16) && std::wcscmp(name, L"#32770") == 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
  }

  void RethrowPending() {
    if (!Pending_) return;
    std::exception_ptr error = Pending_;
    Pending_ = nullptr;
    std::rethrow_exception(error);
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
    TWindow* window = FindHwnd(hwnd);
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    TEvent event;
    event.Window = window->Handle;
    if (window->Kind == TWindowKind::Screen) {
      if (ScreenInput(*window, message, lParam)) {
        event.Kind = TEventKind::CloseRequest;
        Hand(event);
        return 0;
      }
      switch (message) {
        case WM_SETCURSOR:
          SetCursor(nullptr);
          return TRUE;
        case WM_SYSCOMMAND:
          // Windows asks for the screen saver while it shows: it is there.
          if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
          break;
        case WM_DISPLAYCHANGE: {
          // Monitors came or went: over the whole screen again, drawn whole.
          const RECT screen = VirtualScreen();
          MoveWindow(hwnd, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, TRUE);
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
          return 0;
        default:
          break;
      }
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
        if (window->Kind == TWindowKind::Own) {
          // On a monitor of another scale: the client area at its whole
          // factor, the frame at its dots per inch, where the system
          // suggests (centred there), and drawn again whole.
          const UINT dpi = LOWORD(wParam);
          const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
          window->Scale = WholeScale(ScaleOfDpi(dpi));
          const SIZE size = OwnSizeAt(*window, dpi);
          const int x = (suggested.left + suggested.right - size.cx) / 2;
          const int y = (suggested.top + suggested.bottom - size.cy) / 2;
          SetWindowPos(hwnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
          MatchClientArea(hwnd, window->ClientWidth * window->Scale, window->ClientHeight * window->Scale);
          InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
      case WM_ENDSESSION:
        if (wParam) {
          event.Kind = TEventKind::Quit;
          event.Window = 0;
          Hand(event);
        }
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

  TEventSink* Sink_ = nullptr;
  HINSTANCE Instance_ = nullptr;
  bool Opened_ = false;
  bool Closed_ = false;
  bool FormClass_ = false;
  bool TimerClass_ = false;
  HWND TimerWindow_ = nullptr;
  std::vector<TWindow> Windows_;
  TWindowHandle LastHandle_ = 0;
  // Set when the sink wants no more events in this round.
  bool Ending_ = false;
  // When the previews' windows were last looked at; whether one was found
  // gone (the program is told once).
  ULONGLONG LastPreviewCheck_ = 0;
  bool PreviewEnded_ = false;
  // How many of the system's boxes are up, and whether the sink asked for
  // the end while one was.
  int BoxDepth_ = 0;
  bool EndedDuringBox_ = false;
  std::exception_ptr Pending_;
};

}  // namespace

std::unique_ptr<TBackend> MakeWin32Backend() { return std::make_unique<TWin32Backend>(); }

}  // namespace win32

std::unique_ptr<TBackend> MakeSystemBackend() { return win32::MakeWin32Backend(); }

}  // namespace selvane::platform
