// POSIX and Windows forms of the calls in system_calls.h.
#include "tools/system_calls.h"

#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <cwchar>

#include "system/utf16.h"
#else
#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <poll.h>
#endif
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace selvane {

#ifdef _WIN32

int CreateNewFile(const std::string& path) {
  // By the wide name: the byte call would take it through the code page.
  return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

// A pipe of Windows' is opened at once or refused, never waited on.
int OpenOutputFile(const std::string& path, TStopSignals&) {
  return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

namespace {

// Only files on a disk have an index; the console, NUL and pipes do not.
bool IdentityOfHandle(HANDLE handle, TFileIdentity& identity) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity.Device = info.dwVolumeSerialNumber;
  identity.File = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

bool IdentityOf(int fd, TFileIdentity& identity) {
  return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), identity);
}

bool IdentityOf(const std::string& path, TFileIdentity& identity) {
  // Opened for no access at all, which neither changes the file nor waits.
  const HANDLE handle = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOfHandle(handle, identity);
  CloseHandle(handle);
  return known;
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

namespace {

constexpr int OutputFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;

#if !defined(__EMSCRIPTEN__)
// The open of a named pipe that has no reader yet, made on a thread of its
// own, since the call returns only when a reader comes and the stop signals
// are held back meanwhile. The thread is left behind when a stop signal comes
// first: the program is ending.
struct TPendingOpen {
  std::string Path;
  int Done[2] = {-1, -1};  // a pipe written once the open has returned
  std::atomic<int> Fd{-1};
  int Error = 0;
  std::atomic<bool> Claimed{false};
  ~TPendingOpen() {
    for (const int end : Done)
      if (end >= 0) close(end);
    if (!Claimed && Fd >= 0) close(Fd);
  }
};

int OpenWhenReaderComes(const std::string& path, TStopSignals& signals) {
  auto pending = std::make_shared<TPendingOpen>();
  pending->Path = path;
  if (pipe2(pending->Done, O_CLOEXEC) != 0) return -1;
  try {
    std::thread([pending] {
      int fd;
      do fd = open(pending->Path.c_str(), OutputFlags, 0666);
      while (fd < 0 && errno == EINTR);
      pending->Error = errno;
      pending->Fd = fd;
      const char done = 1;
      while (write(pending->Done[1], &done, 1) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error& error) {
    errno = error.code().value();
    return -1;
  }
  const int wake = signals.WakeDescriptor();
  while (true) {
    if (signals.Arrived()) {
      errno = EINTR;
      return -1;
    }
    pollfd waits[2] = {{pending->Done[0], POLLIN, 0}, {wake, POLLIN, 0}};
    // Without a descriptor for the signals, a look at them now and then.
    const int ready = poll(waits, wake >= 0 ? 2 : 1, wake >= 0 ? -1 : 100);
    if (ready > 0 && waits[0].revents != 0) break;
  }
  pending->Claimed = true;
  const int fd = pending->Fd;
  if (fd < 0) errno = pending->Error;
  return fd;
}
#endif

// The null device takes any number of outputs without mixing them.
bool IdentityOfStatus(const struct stat& status, TFileIdentity& identity) {
  struct stat null;
  if (S_ISCHR(status.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
      null.st_rdev == status.st_rdev)
    return false;
  identity.Device = static_cast<unsigned long long>(status.st_dev);
  identity.File = static_cast<unsigned long long>(status.st_ino);
  return true;
}

}  // namespace

int OpenOutputFile(const std::string& path, [[maybe_unused]] TStopSignals& signals) {
  int fd;
#if defined(__EMSCRIPTEN__)
  do fd = open(path.c_str(), OutputFlags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
#else
  // Without waiting first: a named pipe with no reader says so (ENXIO)
  // rather than holding the program where no stop signal reaches it.
  do fd = open(path.c_str(), OutputFlags | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENXIO ? OpenWhenReaderComes(path, signals) : -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
#endif
}

bool IdentityOf(int fd, TFileIdentity& identity) {
  struct stat status;
  return fstat(fd, &status) == 0 && IdentityOfStatus(status, identity);
}

bool IdentityOf(const std::string& path, TFileIdentity& identity) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && IdentityOfStatus(status, identity);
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
  sigaction(SIGXFSZ, &ignore, &SavedFileSizeAction_);
}

TRenderSignals::~TRenderSignals() { sigaction(SIGXFSZ, &SavedFileSizeAction_, nullptr); }

#endif

}  // namespace selvane
