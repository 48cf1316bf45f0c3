// selvane with faults a test asks for, for the end-to-end tests of the error
// boxes on Linux and under Wine, and for counting frames: the real entry,
// window and boxes on the system's backend, with the program's services
// wrapped as the environment says, and on Linux the program's own options
// (--root, --window-id ID), on Windows those of the screen saver (/s, /p HWND,
// /c) when it is given any. Built only with the tests; the program itself has
// no such switches.
//
//   SELVANE_FAULT_RESOLUTION=1   the timer-resolution request is refused
//   SELVANE_FAULT_HOLD_AT_MS=N   from the first frame whose clock reading lies
//                                N ms or more after the show reading, the
//                                clock stands still, so the picture settles
//                                on one known frame
//   SELVANE_FAULT_LOG_FILLS=1    also each fill made in the log ("p LEFT TOP
//                                RIGHT BOTTOM COLOUR", the colour as
//                                0x00BBGGRR in decimal): what the window was
//                                asked to show
//   SELVANE_FAULT_FILL_AT_MS=N   the first fill of the first frame whose clock
//                                reading lies N ms or more after the show
//                                reading fails, as a window that cannot be
//                                drawn on fails
//   SELVANE_FAULT_LOG=FILE       every clock reading the program takes, in
//                                order ("r <reading>"), the frame that failed
//                                ("f <index of its reading>") and each box's
//                                dismissal ("d <button>"); from the first
//                                dismissal on the clock stands still, so the
//                                window keeps showing one known frame; and
//                                each key that reaches the window ("k <virtual
//                                key>"), before the program handles it. On
//                                Windows, where the boxes are the system's,
//                                also what each box showed ("box caption=...
//                                text=... button=... icon=error|none"), read
//                                while it is up. Each line is on disk at once.
//   SELVANE_FAULT_DPI_CHANGE=DPI   (Windows) a second after the window is
//                                shown, it is told that it is now on a
//                                monitor of DPI dots per inch, as Windows
//                                tells a window moved to a monitor of another
//                                scale (WM_DPICHANGED), the place suggested
//                                being where it stands; logged as "moved
//                                dpi=DPI".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry.h"
#include "platform/errors.h"
#include "platform/system_backend.h"
#include "tests/support/forwarding_backend.h"

#ifdef _WIN32
#include "system/utf16.h"

#include <cwchar>
#undef MessageBox  // the forwarding backend's member
#endif

namespace {

long EnvNumber(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : otherwise;
}

std::FILE* Log = nullptr;

void LogLine(const std::string& line) {
  if (!Log) return;
  std::fputs(line.c_str(), Log);
  std::fputc('\n', Log);
  std::fflush(Log);
}

#ifdef _WIN32
// What a refused timeBeginPeriod answers.
constexpr std::uint32_t RefusedResolution = 97;  // TIMERR_NOCANDO

// A visible window of this thread of the class named, by EnumThreadWindows.
struct TClassSearch {
  const wchar_t* Name;
  HWND Found = nullptr;
};

BOOL CALLBACK FindOfClass(HWND hwnd, LPARAM search) {
  auto& wanted = *reinterpret_cast<TClassSearch*>(search);
  wchar_t name[32];
  if (GetClassNameW(hwnd, name, 32) && std::wcscmp(name, wanted.Name) == 0 && IsWindowVisible(hwnd)) {
    wanted.Found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND ThreadWindowOfClass(const wchar_t* name) {
  TClassSearch search{name};
  EnumThreadWindows(GetCurrentThreadId(), &FindOfClass, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The system's box: its text is the static control 0xFFFF, its button IDOK,
// its icon a static control (20 on Windows, stc1 under Wine).
std::string DescribeBox(HWND box) {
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
  using selvane::Narrow;
  return "box caption=" + Narrow(caption) + " text=" + Narrow(text) + " button=" + Narrow(button) +
         " icon=" + (icon ? "error" : "none");
}

// A thread timer: it runs from whichever loop is dispatching, the
// program's own or the box's, and reads each box once while it is up.
void CALLBACK WatchBoxes(HWND, UINT, UINT_PTR, DWORD) {
  static bool boxUp = false;
  const HWND box = ThreadWindowOfClass(L"#32770");
  if (box && !boxUp) LogLine(DescribeBox(box));
  boxUp = box != nullptr;
}
// The monitor's scale the window is told of, and when its window was first
// seen on the screen (0: not yet).
UINT ChangedDpi = 0;
ULONGLONG WindowSeenAt = 0;

// A thread timer, as WatchBoxes: tells the window of the monitor's new scale
// once, as the system would, with the window's own place as the suggestion.
void CALLBACK ChangeDpi(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND window = ThreadWindowOfClass(L"SelvaneForm");
  if (!window) return;
  if (WindowSeenAt == 0) WindowSeenAt = GetTickCount64();
  if (GetTickCount64() - WindowSeenAt < 1000) return;
  KillTimer(nullptr, timer);
  RECT place{};
  GetWindowRect(window, &place);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(ChangedDpi, ChangedDpi), reinterpret_cast<LPARAM>(&place));
  // The client area the window took for the new scale.
  RECT client{};
  GetClientRect(window, &client);
  LogLine("moved dpi=" + std::to_string(ChangedDpi) + " client=" + std::to_string(client.right) + "x" +
          std::to_string(client.bottom));
}
#else
constexpr std::uint32_t RefusedResolution = 1;
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace selvane;
#ifdef _WIN32
  // With no argument the window, as selvane.exe; with any, the screen saver.
  TShowOptions show;
  if (argc > 1) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const TParsedOptions parsed = ParseScreenSaverArguments(args);
    if (!parsed.Options) {
      std::fprintf(stderr, "selvane: %s\n", parsed.Error.c_str());
      return 2;
    }
    show = *parsed.Options;
  }
#else
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const TParsedOptions parsed = ParseHackArguments(args, std::getenv("XSCREENSAVER_WINDOW"));
  if (!parsed.Options) {
    std::fprintf(stderr, "selvane: %s\n", parsed.Error.c_str());
    return 2;
  }
  const TShowOptions show = *parsed.Options;
#endif
  TRunResult result;
  {
    const auto system = platform::MakeSystemBackend();
    platform::testing::TForwardingBackend faulty(*system);

    if (EnvNumber("SELVANE_FAULT_RESOLUTION", 0) != 0) {
      faulty.RequestResolution = [](std::uint32_t) { return RefusedResolution; };
    }

    const long failAtMs = EnvNumber("SELVANE_FAULT_FILL_AT_MS", -1);
    const long holdAtMs = EnvNumber("SELVANE_FAULT_HOLD_AT_MS", -1);
    if (const char* path = std::getenv("SELVANE_FAULT_LOG")) Log = std::fopen(path, "w");
    long readings = 0;
    std::uint32_t showReading = 0, lastReading = 0;
    bool frozen = false, inFrame = false, failed = false;
    faulty.Clock = [&] {
      const std::uint32_t now = frozen ? lastReading : system->Milliseconds();
      if (readings == 0) showReading = now;
      lastReading = now;
      ++readings;
      if (holdAtMs >= 0 && readings > 1 && now - showReading >= static_cast<std::uint32_t>(holdAtMs)) frozen = true;
      // Every reading after the first starts a frame, whose fills follow
      // until the flush that ends it.
      inFrame = readings > 1;
      LogLine("r " + std::to_string(now));
      return now;
    };
    faulty.BeforeFill = [&](const TRect&) {
      if (!inFrame || failed || failAtMs < 0 || lastReading - showReading < static_cast<std::uint32_t>(failAtMs)) return;
      failed = true;
      LogLine("f " + std::to_string(readings - 1));
      throw platform::EOutOfResources("ウィンドウに描画できません (テストによる障害)");
    };
    if (EnvNumber("SELVANE_FAULT_LOG_FILLS", 0) != 0) {
      faulty.AfterFill = [](const TRect& r, TColor colour) {
        LogLine("p " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) + " " +
                std::to_string(r.Bottom) + " " + std::to_string(colour));
      };
    }
    faulty.AfterFlush = [&] { inFrame = false; };
    faulty.BeforeEvent = [](const platform::TEvent& event) {
      if (event.Kind == platform::TEventKind::KeyDown) LogLine("k " + std::to_string(event.Key));
    };
    faulty.MessageBox = [&](const platform::TMessageBoxRequest& box) {
      const int pressed = system->ShowMessageBox(box);
      LogLine("d " + std::to_string(pressed));
      frozen = true;
      return pressed;
    };
#ifdef _WIN32
    if (Log) SetTimer(nullptr, 0, 50, &WatchBoxes);
    ChangedDpi = static_cast<UINT>(EnvNumber("SELVANE_FAULT_DPI_CHANGE", 0));
    if (ChangedDpi != 0) SetTimer(nullptr, 0, 50, &ChangeDpi);
#endif

    result = RunSelvane(faulty, show);
    if (Log) std::fclose(Log);
  }
  return EndProcess(result);
}
