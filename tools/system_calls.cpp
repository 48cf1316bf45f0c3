// POSIX and Windows forms of the calls in system_calls.h.
#include "tools/system_calls.h"

#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>

#include "tools/system_text.h"
#else
#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <poll.h>
#endif
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <thread>

namespace selvane {

#ifdef _WIN32

int CreateNewFile(const std::string& path) {
  // By the wide name: the byte call would take it through the code page.
  return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

int OpenOutputFile(const std::string& path) {
  return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

long long WriteSome(int fd, const void* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

int CloseFile(int fd) { return _close(fd); }
int ProcessId() { return _getpid(); }
bool IsTerminal(int fd) { return _isatty(fd) != 0; }
bool IsRegularFile(int fd) {
  struct _stat64 status;
  return _fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}
int UsableProcessors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
}
void UseBinaryMode(int fd) { _setmode(fd, _O_BINARY); }
bool WaitWritable(int, int) { return true; }
bool CommandLineAtSystemLimit() { return std::wcslen(GetCommandLineW()) >= 32766; }

// The console's Ctrl+C and Ctrl+Break are the stop signals' business; a
// file-size limit gives no signal on Windows.
TRenderSignals::TRenderSignals() = default;
TRenderSignals::~TRenderSignals() = default;

#else

int CreateNewFile(const std::string& path) {
  int fd;
  // Frames are ordinary files: read and write for all, less the umask.
  do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenOutputFile(const std::string& path) {
  int fd;
  do fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

long long WriteSome(int fd, const void* data, std::size_t size) {
  ssize_t written;
  do written = write(fd, data, size);
  while (written < 0 && errno == EINTR);
  return written;
}

int CloseFile(int fd) {
  // On Linux the descriptor is gone even when close is interrupted.
  return close(fd) == 0 || errno == EINTR ? 0 : -1;
}

int ProcessId() { return static_cast<int>(getpid()); }
bool IsTerminal(int fd) { return isatty(fd) == 1; }
bool IsRegularFile(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}
int UsableProcessors() {
#if defined(__linux__)
  // Those of the affinity mask (taskset, a container's share), not all the
  // machine has.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
}
void UseBinaryMode(int) {}
bool CommandLineAtSystemLimit() { return false; }

#ifdef __EMSCRIPTEN__
// Node's standard output takes what it is given (it buffers without limit),
// and emscripten has no poll on it: the write itself says.
bool WaitWritable(int, int) { return true; }
#else
bool WaitWritable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLOUT, 0};
  int ready;
  do ready = poll(&entry, 1, timeoutMs);
  while (ready < 0 && errno == EINTR);
  return ready != 0;
}
#endif

TRenderSignals::TRenderSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &SavedFileSizeAction);
}

TRenderSignals::~TRenderSignals() { sigaction(SIGXFSZ, &SavedFileSizeAction, nullptr); }

#endif

}  // namespace selvane
