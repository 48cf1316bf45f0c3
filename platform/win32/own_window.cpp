// The program's own window, at its monitor's scale.
#include "platform/win32/own_window.h"

#include "platform/desktop_scale.h"
#include "platform/errors.h"
#include "platform/win32/system_error.h"

namespace selvane::platform::win32 {

namespace {

// A function of a system DLL that earlier systems lack; nullptr there.
template <class TFunction>
TFunction SystemFunction(const wchar_t* module, const char* name) {
  // (Through a function of no arguments: the cast GCC takes as meant.)
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(module), name)));
}

// The dots per inch of the monitor a window is on, as the program is told
// them. Asked of the system where it can tell (Windows 10 1607 and later,
// looked up so that the program still starts on earlier ones), else the
// desktop's, which those systems have one of.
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

}  // namespace

TWindowHandle MakeOwnWindow(TWindowList& windows, const TWindowParams& params) {
  // A dialog frame: caption and close box, no minimise or maximise box,
  // not resizable. WS_EX_APPWINDOW gives it its button on the taskbar.
  TWindowShape shape;
  shape.Style = params.Dialog ? WS_POPUP | WS_CAPTION | WS_SYSMENU : WS_OVERLAPPEDWINDOW;
  shape.ExStyle = params.Dialog ? WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW : WS_EX_APPWINDOW;
  RECT frame{0, 0, params.ClientWidth, params.ClientHeight};
  AdjustWindowRectEx(&frame, shape.Style, FALSE, shape.ExStyle);
  shape.Width = frame.right - frame.left;
  shape.Height = frame.bottom - frame.top;
  shape.X = params.Left + frame.left;
  shape.Y = params.Top + frame.top;
  if (params.Centred) {
    // The frame, as the user sees it, centred on the screen.
    shape.X = (GetSystemMetrics(SM_CXSCREEN) - shape.Width) / 2;
    shape.Y = (GetSystemMetrics(SM_CYSCREEN) - shape.Height) / 2;
  }
  TWindow* window = windows.Make(TWindowKind::Own, params.Caption, shape);
  if (!window) throw EDisplayUnavailable("cannot make the window: " + LastError());
  const HWND hwnd = window->Hwnd;
  const TWindowHandle handle = window->Handle;
  window->ClientWidth = params.ClientWidth;
  window->ClientHeight = params.ClientHeight;
  // Made at the client size asked for; its monitor's scale is known once
  // it exists, and the window, still hidden, takes the size that scale
  // gives it. (The entry is not looked at again: a move may bring messages.)
  const UINT dpi = DpiOf(hwnd);
  const int scale = window->Scale = WholeScale(ScaleOfDpi(dpi));
  if (scale != 1) {
    const SIZE framed = OwnSizeAt(*window, dpi);
    SetWindowPos(hwnd, nullptr, 0, 0, framed.cx, framed.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const SIZE scaled = MatchClientArea(hwnd, params.ClientWidth * scale, params.ClientHeight * scale);
    if (params.Centred) {
      const int x = (GetSystemMetrics(SM_CXSCREEN) - scaled.cx) / 2;
      const int y = (GetSystemMetrics(SM_CYSCREEN) - scaled.cy) / 2;
      SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (params.Dialog) {
    // The window menu offers what the frame allows: move and close.
    if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
      for (const UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(menu, command, MF_BYCOMMAND);
    }
  }
  return handle;
}

SIZE OwnSizeAt(const TWindow& window, UINT dpi) {
  const int scale = WholeScale(ScaleOfDpi(dpi));
  return FramedSize(window.ClientWidth * scale, window.ClientHeight * scale, window.Style, window.ExStyle, dpi);
}

void FollowMonitor(TWindow& window, UINT dpi, const RECT& suggested) {
  window.Scale = WholeScale(ScaleOfDpi(dpi));
  const SIZE size = OwnSizeAt(window, dpi);
  const int x = (suggested.left + suggested.right - size.cx) / 2;
  const int y = (suggested.top + suggested.bottom - size.cy) / 2;
  SetWindowPos(window.Hwnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  MatchClientArea(window.Hwnd, window.ClientWidth * window.Scale, window.ClientHeight * window.Scale);
  InvalidateRect(window.Hwnd, nullptr, FALSE);
}

}  // namespace selvane::platform::win32
