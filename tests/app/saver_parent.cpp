// A testing aid for selvane.scr under Wine: the window that Windows' screen
// saver settings would give it, made by a program of another process, as the
// settings are. It reports what it sees on standard output, a line at a time.
//
//   saver_parent preview SCR GO    a window titled SaverParent, 320 by 240
//                                  inside; runs "SCR /p HWND"; once a child
//                                  window covers it, "child WIDTHxHEIGHT";
//                                  when the file GO appears, destroys the
//                                  window and waits for SCR to end:
//                                  "ended CODE"
//   saver_parent early SCR         for each delay from 0 to 1 s by 25 ms:
//                                  a window; runs "SCR /p HWND"; destroys
//                                  the window after that delay, while the
//                                  preview may still be starting, as
//                                  settings closed at once do; waits for SCR
//                                  to end: "ended CODE"
//   saver_parent configure SCR     a window; runs "SCR /c:HWND"; once a box
//                                  owned by the window is up, "box caption=...
//                                  text=..."; presses its OK, waits for SCR to
//                                  end: "ended CODE"
//
// Every wait has a deadline; on one that passes it says "timeout ..." and
// ends with 1.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD DeadlineMs = 60000;

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Hands out this thread's messages for a moment, so the window lives.
void Pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  MSG msg;
  do {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

// Pumps until the probe holds or the deadline passes.
template <class F>
bool WaitFor(F probe) {
  const DWORD end = GetTickCount() + DeadlineMs;
  while (!probe()) {
    if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
    Pump(50);
  }
  return true;
}

HWND MakeParent() {
  WNDCLASSW cls{};
  cls.lpfnWndProc = DefWindowProcW;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  cls.lpszClassName = L"SaverParent";
  RegisterClassW(&cls);
  RECT frame{0, 0, 320, 240};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  AdjustWindowRect(&frame, style, FALSE);
  HWND hwnd = CreateWindowW(L"SaverParent", L"SaverParent", style, 100, 100, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, cls.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return hwnd;
}

bool Run(const std::wstring& scr, const std::wstring& arguments, PROCESS_INFORMATION& process) {
  std::wstring line = L"\"" + scr + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) != 0;
}

int Ended(PROCESS_INFORMATION& process, HWND parent = nullptr, HWND child = nullptr) {
  if (!WaitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; })) {
    Say(std::string("timeout: the screen saver did not end (its window ") +
        (parent ? (IsWindow(parent) ? "still there" : "gone") : "none") + ", its child " +
        (child ? (IsWindow(child) ? "still there" : "gone") : "none") + ")");
    TerminateProcess(process.hProcess, 99);
    return 1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  Say("ended " + std::to_string(code));
  return 0;
}

int Preview(const std::wstring& scr, const std::wstring& go) {
  HWND parent = MakeParent();
  PROCESS_INFORMATION process{};
  if (!Run(scr, L"/p " + std::to_wstring(reinterpret_cast<std::uintptr_t>(parent)), process)) {
    Say("cannot start the screen saver");
    return 1;
  }
  HWND child = nullptr;
  if (!WaitFor([&] { return (child = GetWindow(parent, GW_CHILD)) != nullptr && IsWindowVisible(child); })) {
    Say("timeout: no child window");
    TerminateProcess(process.hProcess, 99);
    return 1;
  }
  RECT inside{}, covered{};
  GetClientRect(parent, &inside);
  // Where the child is, in the parent's client area.
  GetWindowRect(child, &covered);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&covered), 2);
  if (covered.left == 0 && covered.top == 0 && covered.right == inside.right && covered.bottom == inside.bottom) {
    Say("child " + std::to_string(covered.right) + "x" + std::to_string(covered.bottom));
  } else {
    Say("child at " + std::to_string(covered.left) + "," + std::to_string(covered.top) + " to " +
        std::to_string(covered.right) + "," + std::to_string(covered.bottom));
  }
  if (!WaitFor([&] { return GetFileAttributesW(go.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
    Say("timeout: no word to go on");
    TerminateProcess(process.hProcess, 99);
    return 1;
  }
  if (!DestroyWindow(parent)) Say("cannot destroy the window: error " + std::to_string(GetLastError()));
  return Ended(process, parent, child);
}

int Early(const std::wstring& scr) {
  int result = 0;
  for (DWORD delay = 0; delay <= 1000; delay += 25) {
    HWND parent = MakeParent();
    PROCESS_INFORMATION process{};
    if (!Run(scr, L"/p " + std::to_wstring(reinterpret_cast<std::uintptr_t>(parent)), process)) {
      Say("cannot start the screen saver");
      return 1;
    }
    Pump(delay);
    if (!DestroyWindow(parent)) Say("cannot destroy the window: error " + std::to_string(GetLastError()));
    if (Ended(process, parent) != 0) result = 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return result;
}

struct TBoxSearch {
  HWND Owner;
  HWND Box;
};

BOOL CALLBACK FindOwnedBox(HWND hwnd, LPARAM data) {
  auto* search = reinterpret_cast<TBoxSearch*>(data);
  wchar_t name[16];
  if (GetClassNameW(hwnd, name, 16) && std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(hwnd) &&
      GetWindow(hwnd, GW_OWNER) == search->Owner) {
    search->Box = hwnd;
    return FALSE;
  }
  return TRUE;
}

int Configure(const std::wstring& scr) {
  HWND parent = MakeParent();
  PROCESS_INFORMATION process{};
  if (!Run(scr, L"/c:" + std::to_wstring(reinterpret_cast<std::uintptr_t>(parent)), process)) {
    Say("cannot start the screen saver");
    return 1;
  }
  TBoxSearch search{parent, nullptr};
  if (!WaitFor([&] {
        EnumWindows(&FindOwnedBox, reinterpret_cast<LPARAM>(&search));
        return search.Box != nullptr;
      })) {
    Say("timeout: no box owned by the window");
    TerminateProcess(process.hProcess, 99);
    return 1;
  }
  wchar_t caption[256] = L"", text[1024] = L"";
  GetWindowTextW(search.Box, caption, 256);
  GetDlgItemTextW(search.Box, 0xFFFF, text, 1024);
  Say("box caption=" + Utf8(caption) + " text=" + Utf8(text));
  PostMessageW(search.Box, WM_COMMAND, IDOK, 0);
  const int result = Ended(process);
  DestroyWindow(parent);
  return result;
}

}  // namespace

int main() {
  // Lines end in a line feed alone, as the test reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  // The arguments as Windows has them, in UTF-16.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc == 4 && std::wcscmp(argv[1], L"preview") == 0) return Preview(argv[2], argv[3]);
  if (argv && argc == 3 && std::wcscmp(argv[1], L"configure") == 0) return Configure(argv[2]);
  if (argv && argc == 3 && std::wcscmp(argv[1], L"early") == 0) return Early(argv[2]);
  Say("usage: saver_parent preview SCR GO | early SCR | configure SCR");
  return 2;
}
