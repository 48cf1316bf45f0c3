// POSIX and Windows forms of the crossings in system_text.h.
#include "tools/system_text.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>

#include "system/utf16.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace selvane {

namespace fs = std::filesystem;

namespace {

void WriteBytes(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

#ifdef _WIN32

std::vector<std::string> ArgumentsOf(int argc, const wchar_t* const* argv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) arguments.push_back(Narrow(argv[k]));
  return arguments;
}

fs::path PathOf(const std::string& name) { return fs::path(Widen(name)); }
std::string NameOf(const fs::path& path) { return Narrow(path.native()); }

fs::path PathToMake(const std::string& name) {
  fs::path path = PathOf(name);
  // Made whole the way the system resolves it (GetFullPathNameW), from the
  // drive's own current directory; the C++ library's making of directories
  // does not climb such a name's parents.
  if (path.has_root_name() && !path.has_root_directory()) {
    std::error_code ec;
    fs::path whole = fs::absolute(path, ec);
    if (!ec) return whole;
  }
  return path;
}

void WriteToStandardError(std::string_view text) {
  const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (console == nullptr || console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode))
    return WriteBytes(text);
  // A console shows characters, not bytes: the byte calls would take these
  // through its code page, which need not hold them.
  std::fflush(stderr);
  const std::wstring wide = Widen(text);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

int TerminalColumns(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
  // A console wraps at its buffer's width, which may be wider than its window.
  return info.dwSize.X > 0 ? info.dwSize.X : 0;
}

#else

std::vector<std::string> ArgumentsOf(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) arguments.emplace_back(argv[k]);
  return arguments;
}

fs::path PathOf(const std::string& name) { return fs::path(name); }
std::string NameOf(const fs::path& path) { return path.string(); }
fs::path PathToMake(const std::string& name) { return fs::path(name); }

void WriteToStandardError(std::string_view text) { WriteBytes(text); }

int TerminalColumns(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

#endif

}  // namespace selvane
