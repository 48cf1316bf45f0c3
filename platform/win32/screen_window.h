// The screen saver's window: borderless, topmost, over every monitor,
// without a button on the taskbar and with the pointer hidden while it
// shows; the user's first key, click or move of the pointer closes it. It
// has the real pixels of what it covers, which the toolkit fits the picture
// into, one picture on each monitor.
#pragma once

#include <optional>
#include <span>

#include "platform/backend.h"
#include "platform/win32/win32_window.h"

namespace selvane::platform::win32 {

// Makes the window, hidden. Throws EDisplayUnavailable when the system
// makes none.
TWindowHandle MakeScreenWindow(TWindowList& windows, const TWindowParams& params);

// Shows the window in front with the keyboard, and hides the pointer.
void ShowScreenWindow(HWND hwnd);

// Each monitor's part of the window, which covers the virtual screen from
// its top left corner, as many as areas holds; 0 when the system lists no
// monitor.
int MonitorAreas(std::span<TRect> areas);

// Whether the message says the user is back: any key, any button, the
// wheel, or the pointer moved by more than a few pixels from where the
// first mouse message found it (that one comes as the window appears under
// a pointer that stands still).
bool UserReturned(TWindow& window, UINT message, LPARAM lParam);

// The window's own answer to a message, where it has one of its own.
std::optional<LRESULT> ScreenMessage(HWND hwnd, UINT message, WPARAM wParam);

}  // namespace selvane::platform::win32
