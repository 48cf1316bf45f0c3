// The real program entry on the real Win32 backend, with one failure forced
// from outside it: the backend is wrapped in a forwarding backend whose
// timer-resolution request is refused, or whose fill number N fails once.
// The boxes are the system's own; a thread timer of the probe's reads each
// box while it is up (caption, text, button, icon) and prints it, so a
// script can check what the user sees and dismiss the box with Enter.
//
//   selvane_fault_probe resolution   the start-up failure
//   selvane_fault_probe fill N       fill N (from 0) fails once
//   selvane_fault_probe count        no failure: once a second, a line
//                                    "<clock ms> <frames so far>" (for
//                                    tests/windows/measure_window.sh)
//
// Prints one line per box and, at the end, how many times the clock was read
// (show time, then once a frame) before, during and after the boxes; exits
// with the program's own exit code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/entry.h"
#include "tests/support/forwarding_backend.h"
#include "platform/system_backend.h"

// After the toolkit's headers, whose names some of its macros would take.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#undef MessageBox  // the forwarding backend's member

namespace {

using selvane::platform::TMessageBoxRequest;

// What the probe has seen; the program runs on this one thread.
struct TProbe {
  int BoxesAsked = 0;
  int BoxesRead = 0;
  bool BoxUp = false;
  bool BoxEverUp = false;
  long FramesBefore = 0, FramesDuring = 0, FramesAfter = 0;
};

TProbe Probe;
bool Counting = false;
long Frames = 0;
DWORD LastCountLine = 0;

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

BOOL CALLBACK FindBox(HWND hwnd, LPARAM out) {
  wchar_t name[16];
  if (GetClassNameW(hwnd, name, 16) && std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND BoxOfThisThread() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The system's box: its text is the static control 0xFFFF, its button IDOK,
// its icon a static control (20 on Windows, stc1 under Wine).
void ReadBox(HWND box) {
  wchar_t caption[256] = L"", text[1024] = L"", button[64] = L"";
  GetWindowTextW(box, caption, 256);
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  GetDlgItemTextW(box, IDOK, button, 64);
  const HICON stop = LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // IDI_ERROR
  bool icon = false;
  for (const int id : {20, 0x440}) {
    if (GetDlgItem(box, id) && reinterpret_cast<HICON>(SendDlgItemMessageW(box, id, STM_GETICON, 0, 0)) == stop)
      icon = true;
  }
  std::printf("box caption=%s text=%s button=%s icon=%s\n", Utf8(caption).c_str(), Utf8(text).c_str(),
              Utf8(button).c_str(), icon ? "error" : "none");
  std::fflush(stdout);
}

// Runs from whichever loop is dispatching: the program's own or the box's.
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
  if (Counting) {
    const DWORD now = GetTickCount();
    if (now - LastCountLine >= 1000) {
      LastCountLine = now;
      std::printf("%lu %ld\n", static_cast<unsigned long>(now), Frames);
      std::fflush(stdout);
    }
    return;
  }
  const HWND box = BoxOfThisThread();
  if (box && !Probe.BoxUp) {
    Probe.BoxUp = Probe.BoxEverUp = true;
    ++Probe.BoxesRead;
    ReadBox(box);
  } else if (!box && Probe.BoxUp) {
    Probe.BoxUp = false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool refuseResolution = argc == 2 && std::strcmp(argv[1], "resolution") == 0;
  const bool failFill = argc == 3 && std::strcmp(argv[1], "fill") == 0;
  Counting = argc == 2 && std::strcmp(argv[1], "count") == 0;
  if (!refuseResolution && !failFill && !Counting) {
    std::fprintf(stderr, "usage: selvane_fault_probe resolution | fill N | count\n");
    return 2;
  }
  // Lines end in a line feed alone, as a script on the other side reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  const auto system = selvane::platform::MakeSystemBackend();
  selvane::platform::testing::TForwardingBackend backend(*system);
  if (refuseResolution) backend.RequestResolution = [](std::uint32_t) { return 97u; };  // TIMERR_NOCANDO
  if (failFill) backend.FailAt = std::atol(argv[2]);
  backend.MessageBox = [&system](const TMessageBoxRequest& box) {
    ++Probe.BoxesAsked;
    return system->ShowMessageBox(box);
  };
  // Every frame reads the clock once.
  backend.Clock = [&system] {
    ++Frames;
    Watch(nullptr, 0, 0, 0);
    long& frames = Probe.BoxUp ? Probe.FramesDuring : Probe.BoxEverUp ? Probe.FramesAfter : Probe.FramesBefore;
    ++frames;
    return system->Milliseconds();
  };
  SetTimer(nullptr, 0, 100, &Watch);

  const int code = selvane::RunSelvane(backend).ExitCode;
  std::printf("boxes asked=%d read=%d\n", Probe.BoxesAsked, Probe.BoxesRead);
  std::printf("clock reads before=%ld during=%ld after=%ld\n", Probe.FramesBefore, Probe.FramesDuring, Probe.FramesAfter);
  if (backend.Failed) {
    const auto& r = *backend.Failed;
    std::printf("failed fill left=%d top=%d right=%d bottom=%d\n", r.Left, r.Top, r.Right, r.Bottom);
  }
  std::fflush(stdout);
  return code;
}
