// Reads and drives the installer's window from outside, as a user sees it, for
// tests/install/windows_installer_test.sh (under Wine, where no tool of the
// build machine can read a Windows control's text).
//
//   selvane_installer_window TITLE          prints a line "window" for each
//                                           visible top-level window titled
//                                           TITLE (spaces at the end aside),
//                                           then the class and the text of
//                                           each of its controls
//   selvane_installer_window TITLE BUTTON   presses the button of those
//                                           windows whose text is BUTTON (its
//                                           "&" marks left out)
//
// (An installer's own message boxes carry its title too, hence "windows".)
// Exits 0 when done, 1 when there is no such window or button (the script
// asks again until its deadline), 2 on wrong arguments.
#include <cstdio>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace {

// A control that does not answer within this is taken as having no text.
constexpr UINT AnswerTimeoutMs = 5000;

struct TControl {
  HWND Handle;
  std::wstring Class;
  std::wstring Text;
};

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The text of a window of another process (the system carries WM_GETTEXT's
// buffer across).
std::wstring TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, AnswerTimeoutMs, &length)) return {};
  std::vector<wchar_t> buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                           SMTO_ABORTIFHUNG, AnswerTimeoutMs, &copied))
    return {};
  return std::wstring(buffer.data(), copied);
}

struct TSearch {
  std::wstring Title;
  std::vector<HWND> Windows;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  auto& search = *reinterpret_cast<TSearch*>(param);
  std::vector<wchar_t> buffer(search.Title.size() + 8, L'\0');
  const int length = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  // (NSIS ends the title of the pages after the first with a space.)
  std::wstring title(buffer.data(), static_cast<std::size_t>(length));
  while (!title.empty() && title.back() == L' ') title.pop_back();
  if (IsWindowVisible(hwnd) && title == search.Title) search.Windows.push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK CollectControl(HWND hwnd, LPARAM param) {
  auto& controls = *reinterpret_cast<std::vector<TControl>*>(param);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  controls.push_back({hwnd, name, TextOf(hwnd)});
  return TRUE;
}

std::wstring WithoutAccelerators(std::wstring text) {
  std::wstring out;
  for (wchar_t c : text)
    if (c != L'&') out += c;
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2 || argc > 3) {
    std::fputs("usage: selvane_installer_window TITLE [BUTTON]\n", stderr);
    return 2;
  }
  TSearch search{argv[1], {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  if (search.Windows.empty()) {
    std::fprintf(stderr, "no window titled %s\n", Utf8(argv[1]).c_str());
    return 1;
  }
  if (argc == 2) {
    for (HWND window : search.Windows) {
      std::vector<TControl> controls;
      EnumChildWindows(window, CollectControl, reinterpret_cast<LPARAM>(&controls));
      std::string text = "window\n";
      for (const TControl& control : controls) text += Utf8(control.Class) + ": " + Utf8(control.Text) + "\n";
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
  }
  std::vector<TControl> controls;
  for (HWND window : search.Windows) EnumChildWindows(window, CollectControl, reinterpret_cast<LPARAM>(&controls));
  const std::wstring wanted = WithoutAccelerators(argv[2]);
  for (const TControl& control : controls) {
    if (_wcsicmp(control.Class.c_str(), L"Button") != 0 || WithoutAccelerators(control.Text) != wanted) continue;
    if (!IsWindowEnabled(control.Handle) || !IsWindowVisible(control.Handle)) continue;
    // As a click does: the dialog hears of it through WM_COMMAND, whether or
    // not its window is the active one.
    PostMessageW(GetParent(control.Handle), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control.Handle), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control.Handle));
    return 0;
  }
  std::fprintf(stderr, "no button %s\n", Utf8(argv[2]).c_str());
  return 1;
}
