// The program's own window: the frame the form asks for, made at the whole
// scale of the monitor it is on (platform/desktop_scale.h), and following it
// when moved to a monitor of another scale. The program is aware of each
// monitor's scale (its manifest), so the system scales nothing of it and the
// window's sizes are real pixels.
#pragma once

#include "platform/backend.h"
#include "platform/win32/win32_window.h"

namespace selvane::platform::win32 {

// Makes the window, hidden. Throws EDisplayUnavailable when the system
// makes none.
TWindowHandle MakeOwnWindow(TWindowList& windows, const TWindowParams& params);

// The window's size, frame included, on a monitor of that many dots per
// inch (what WM_GETDPISCALEDSIZE asks).
SIZE OwnSizeAt(const TWindow& window, UINT dpi);

// The window is on a monitor of that many dots per inch now
// (WM_DPICHANGED): its client area at the monitor's whole scale, its frame
// at the dots per inch, centred where the system suggests, drawn again
// whole.
void FollowMonitor(TWindow& window, UINT dpi, const RECT& suggested);

}  // namespace selvane::platform::win32
