// The screen saver's preview and the looks at the window it is shown in.
#include "platform/win32/preview_window.h"

#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/win32/system_error.h"

namespace selvane::platform::win32 {

namespace {

// How often the window a preview is shown in is looked at, in milliseconds.
constexpr ULONGLONG PreviewCheckMs = 100;

}  // namespace

TWindowHandle MakePreviewWindow(TWindowList& windows, const TWindowParams& params) {
  const HWND parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(params.Given));
  // The settings take the preview's window away as soon as another screen
  // saver is chosen, also before this one has started: nothing is left to
  // show, and nobody to tell.
  if (!IsWindow(parent)) throw EGivenWindowGone();
  RECT client{};
  GetClientRect(parent, &client);
  TWindowShape shape;
  shape.Style = WS_CHILD | WS_CLIPSIBLINGS;
  shape.Width = client.right;
  shape.Height = client.bottom;
  shape.Parent = parent;
  const TWindow* window = windows.Make(TWindowKind::Given, params.Caption, shape);
  if (!window) {
    const std::string why = LastError();
    // The settings closed their picture while the preview started: its
    // work is done before it began.
    if (!IsWindow(parent)) throw EGivenWindowGone();
    throw EDisplayUnavailable("cannot make the preview window: " + why);
  }
  return window->Handle;
}

void ShowPreviewWindow(HWND hwnd) { ::ShowWindow(hwnd, SW_SHOWNA); }

void TPreviewWatch::Started() { LastLook_ = GetTickCount64(); }

DWORD TPreviewWatch::Wait(DWORD wait, const TWindowList& windows) const {
  if (windows.Any(TWindowKind::Given) && wait > PreviewCheckMs) return static_cast<DWORD>(PreviewCheckMs);
  return wait;
}

bool TPreviewWatch::Look(TWindowList& windows) {
  const ULONGLONG now = GetTickCount64();
  if (now - LastLook_ < PreviewCheckMs) return false;
  LastLook_ = now;
  for (TWindow& window : windows) {
    if (window.Kind != TWindowKind::Given) continue;
    // Gone: the child may have gone with it, or may be left in a window
    // that no longer shows.
    if (!IsWindow(window.Parent) || !IsWindow(window.Hwnd)) return true;
    RECT parent{}, own{};
    GetClientRect(window.Parent, &parent);
    GetClientRect(window.Hwnd, &own);
    if (parent.right != own.right || parent.bottom != own.bottom) {
      // Drawn whole at its new size: the move repaints it.
      MoveWindow(window.Hwnd, 0, 0, parent.right, parent.bottom, TRUE);
    }
  }
  return false;
}

bool TPreviewWatch::WentAway(TWindow& window) {
  if (window.Kind != TWindowKind::Given || (IsWindow(window.Parent) && IsWindow(window.Hwnd))) return false;
  ReleaseDrawing(window);
  LastLook_ = 0;
  return true;
}

bool TPreviewWatch::TellGone() {
  if (Told_) return false;
  Told_ = true;
  return true;
}

}  // namespace selvane::platform::win32
