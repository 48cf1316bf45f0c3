// The system's message box, and its end with the program.
#include "platform/win32/system_box.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include "system/utf16.h"
#include "platform/errors.h"

namespace selvane::platform::win32 {

namespace {

BOOL CALLBACK CloseBox(HWND hwnd, LPARAM) {
  wchar_t name[16];
  if (GetClassNameW(hwnd, name, 16) && std::wcscmp(name, L"#32770") == 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

int TSystemBoxes::Show(const TMessageBoxRequest& request, TEventRelay& relay) {
  const std::wstring caption = Widen(request.Caption);
  const std::wstring text = Widen(request.Text);
  // Without an owner, centred on the screen; task-modal, so every window
  // of the program waits for it. The system's box has one button, OK, which
  // Esc and the close box also answer; the font is the system's.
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
  ++Depth_;
  const int result = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  --Depth_;
  const bool ended = EndedDuringBox_;
  EndedDuringBox_ = endingBefore || ended;
  relay.RethrowPending();
  if (result == 0) {
    WriteReportLine(request.Caption, request.Text);
    return -1;
  }
  if (ended || request.Buttons.empty()) return -1;
  return 0;
}

void TSystemBoxes::EndAll() {
  if (Depth_ == 0) return;
  EndedDuringBox_ = true;
  EnumThreadWindows(GetCurrentThreadId(), &CloseBox, 0);
}

}  // namespace selvane::platform::win32
