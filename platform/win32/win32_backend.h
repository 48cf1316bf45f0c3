// The Win32 backend: windows, GDI fills, the message loop, the window timer,
// the system's message box and the multimedia timer functions, for Windows.
// The Win32 headers stay inside this folder.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace selvane::platform::win32 {

// Window handles are small numbers of the backend's own, 1 for the first
// window made; a window's HWND stays inside the backend.
std::unique_ptr<TBackend> MakeWin32Backend();

}  // namespace selvane::platform::win32
