// The screen saver's window over the whole screen.
#include "platform/win32/screen_window.h"

#include <cstdlib>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/system_error.h"

namespace selvane::platform::win32 {

namespace {

// How far the pointer may move over the screen saver before it counts as
// the user's return, in pixels either way: a table's tremor is not.
constexpr int PointerSlack = 4;

// The monitors' rectangles, in the order the system lists them.
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM out) {
  reinterpret_cast<std::vector<RECT>*>(out)->push_back(*rect);
  return TRUE;
}

RECT VirtualScreen() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace

TWindowHandle MakeScreenWindow(TWindowList& windows, const TWindowParams& params) {
  const RECT screen = VirtualScreen();
  TWindowShape shape;
  shape.Style = WS_POPUP;
  shape.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  shape.X = screen.left;
  shape.Y = screen.top;
  shape.Width = screen.right - screen.left;
  shape.Height = screen.bottom - screen.top;
  const TWindow* window = windows.Make(TWindowKind::Screen, params.Caption, shape);
  if (!window) throw EDisplayUnavailable("cannot make the screen saver's window: " + LastError());
  return window->Handle;
}

void ShowScreenWindow(HWND hwnd) {
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  // Hidden for as long as the screen saver shows.
  while (ShowCursor(FALSE) >= 0) {
  }
}

int MonitorAreas(std::span<TRect> areas) {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  const RECT screen = VirtualScreen();
  int count = 0;
  for (const RECT& m : monitors) {
    if (count == static_cast<int>(areas.size())) break;
    areas[static_cast<std::size_t>(count++)] =
        TRect{m.left - screen.left, m.top - screen.top, m.right - screen.left, m.bottom - screen.top};
  }
  return count;
}

bool UserReturned(TWindow& window, UINT message, LPARAM lParam) {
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

std::optional<LRESULT> ScreenMessage(HWND hwnd, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    case WM_SYSCOMMAND:
      // Windows asks for the screen saver while it shows: it is there.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      return std::nullopt;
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
      // The rest of a key whose press already closed it goes nowhere.
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace selvane::platform::win32
