// The backend's windows: the one window class they all are of, what the
// backend keeps of each, and the one place that makes one.
#pragma once

#include <string_view>
#include <vector>

#include "platform/backend.h"
// (After the toolkit's headers, whose names its macros would take.)
#include "system/windows_api.h"

namespace selvane::platform::win32 {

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

// What CreateWindowExW is told of a window: its styles, its frame in
// screen coordinates (in its parent's client area for a child), and the
// parent of a child window, which the window keeps as its Parent.
struct TWindowShape {
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND Parent = nullptr;
};

class TWindowList {
 public:
  // Registers the window class, whose messages go to proc; each window is
  // made with owner as its creation parameter. Throws EDisplayUnavailable
  // when the system refuses the class.
  void Open(HINSTANCE instance, WNDPROC proc, void* owner);
  // Destroys every window still open, then the class.
  void Close();

  // Makes a window of the class, with a handle of its own (1 for the first),
  // and lists it; nullptr when the system makes none (LastError says why).
  TWindow* Make(TWindowKind kind, std::string_view caption, const TWindowShape& shape);
  void Destroy(TWindowHandle handle);

  TWindow* Find(TWindowHandle handle);
  TWindow* FindHwnd(HWND hwnd);
  bool Any(TWindowKind kind) const;

  std::vector<TWindow>::iterator begin() { return Windows_.begin(); }
  std::vector<TWindow>::iterator end() { return Windows_.end(); }

 private:
  HINSTANCE Instance_ = nullptr;
  void* Owner_ = nullptr;
  bool Registered_ = false;
  std::vector<TWindow> Windows_;
  TWindowHandle LastHandle_ = 0;
};

// Gives the window's DC back, what GDI still holds of its drawing on the
// screen first.
void ReleaseDrawing(TWindow& window);

}  // namespace selvane::platform::win32
