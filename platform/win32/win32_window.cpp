// The window class, and the list of the backend's windows.
#include "platform/win32/win32_window.h"

#include <string>

#include "system/utf16.h"
#include "platform/errors.h"
#include "platform/win32/system_error.h"

namespace selvane::platform::win32 {

namespace {

constexpr wchar_t FormClassName[] = L"SelvaneForm";
// The program's icon among its resources (selvane.rc); a build without it
// leaves the system's default.
constexpr wchar_t IconName[] = L"SELVANE";

}  // namespace

void TWindowList::Open(HINSTANCE instance, WNDPROC proc, void* owner) {
  Instance_ = instance;
  Owner_ = owner;
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = proc;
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
  Registered_ = true;
}

void TWindowList::Close() {
  // Listed while they go: their last messages still find them.
  for (TWindow& window : Windows_) {
    ReleaseDrawing(window);
    ::DestroyWindow(window.Hwnd);
  }
  Windows_.clear();
  if (Registered_) UnregisterClassW(FormClassName, Instance_);
  Registered_ = false;
}

TWindow* TWindowList::Make(TWindowKind kind, std::string_view caption, const TWindowShape& shape) {
  const std::wstring title = Widen(caption);
  const HWND hwnd = CreateWindowExW(shape.ExStyle, FormClassName, title.c_str(), shape.Style, shape.X, shape.Y,
                                    shape.Width, shape.Height, shape.Parent, nullptr, Instance_, Owner_);
  if (!hwnd) return nullptr;
  TWindow window;
  window.Hwnd = hwnd;
  window.Handle = ++LastHandle_;
  window.Kind = kind;
  window.Parent = shape.Parent;
  window.Style = shape.Style;
  window.ExStyle = shape.ExStyle;
  Windows_.push_back(window);
  return &Windows_.back();
}

void TWindowList::Destroy(TWindowHandle handle) {
  for (auto it = Windows_.begin(); it != Windows_.end(); ++it) {
    if (it->Handle != handle) continue;
    ReleaseDrawing(*it);
    const HWND hwnd = it->Hwnd;
    Windows_.erase(it);
    ::DestroyWindow(hwnd);
    return;
  }
}

TWindow* TWindowList::Find(TWindowHandle handle) {
  for (TWindow& window : Windows_) {
    if (window.Handle == handle) return &window;
  }
  return nullptr;
}

TWindow* TWindowList::FindHwnd(HWND hwnd) {
  for (TWindow& window : Windows_) {
    if (window.Hwnd == hwnd) return &window;
  }
  return nullptr;
}

bool TWindowList::Any(TWindowKind kind) const {
  for (const TWindow& window : Windows_) {
    if (window.Kind == kind) return true;
  }
  return false;
}

void ReleaseDrawing(TWindow& window) {
  if (!window.Dc) return;
  // GDI keeps a thread's calls in a batch: they reach the screen now.
  GdiFlush();
  ReleaseDC(window.Hwnd, window.Dc);
  window.Dc = nullptr;
}

}  // namespace selvane::platform::win32
