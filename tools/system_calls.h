// The few calls of selvane-render that differ between POSIX systems and
// Windows: creating a file that must not exist yet, writing a descriptor,
// waiting until standard output takes more, and the signals of a render.
// Everything else in tools/ is written once for both.
#pragma once

#include <cstddef>
#include <string>

#include "system/stop_signals.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace selvane {

inline constexpr int StandardOutputFd = 1;
inline constexpr int StandardErrorFd = 2;

// Opens path for writing only if nothing of that name exists, not even a
// symbolic link, which is therefore never followed. Returns a descriptor, or
// -1 with errno set.
int CreateNewFile(const std::string& path);

// Opens path for writing as a stream: created, or emptied when it is a file
// already; a named pipe is opened for its reader, waiting until one opens it
// or until a stop signal comes (then -1 with errno EINTR, the signal taken by
// signals). Returns a descriptor, or -1 with errno set.
int OpenOutputFile(const std::string& path, TStopSignals& signals);

// What makes a file the one it is, whatever name reached it: the device and
// the file's number there (on Windows the volume's serial number and the
// file's index). Two outputs with the same identity write into each other.
struct TFileIdentity {
  unsigned long long Device = 0;
  unsigned long long File = 0;
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of an open descriptor, or of the file a name reaches
// (following links); false where there is none to tell (no such file, a
// descriptor that is closed, a Windows pipe or console) or where the file is
// the null device, into which any number of outputs go without mixing.
bool IdentityOf(int fd, TFileIdentity& identity);
bool IdentityOf(const std::string& path, TFileIdentity& identity);

// Writes up to size bytes; returns how many, or -1 with errno set.
long long WriteSome(int fd, const void* data, std::size_t size);

// Closes fd; returns 0, or -1 with errno set (a delayed write error shows here).
int CloseFile(int fd);

int ProcessId();
bool IsTerminal(int fd);
bool IsRegularFile(int fd);

// How many processors this process may run on: the worker threads it is
// worth starting. At least 1.
int UsableProcessors();

// Bytes pass unchanged: a frame line ends in "\n" on every system.
void UseBinaryMode(int fd);

// Whether the command line is as long as the system lets one be, so that
// whatever started the program may have cut it there (the last frame time
// half given). Windows passes at most 32,767 characters with the closing
// null; a longer line does not start the program at all. POSIX systems pass
// the arguments whole or not at all: never.
bool CommandLineAtSystemLimit();

// Waits up to timeoutMs for fd to take more bytes without blocking. False when
// the time ran out; true when it is ready or when that cannot be told, in which
// case the write itself will say.
bool WaitWritable(int fd, int timeoutMs);

// The stop signals of a render (system/stop_signals.h): while an object of
// this class lives they are held back, each time between two checks, so that
// they come only where the render can stop cleanly: nothing half-written is
// left and the lines of finished frames are out.
//
// SIGXFSZ is ignored meanwhile: a write past the file-size limit then fails
// with its reason, "File too large", and is reported like any other write
// failure.
class TRenderSignals : public TStopSignals {
 public:
  TRenderSignals();
  ~TRenderSignals();

#ifndef _WIN32
 private:
  struct sigaction SavedFileSizeAction_;
#endif
};

}  // namespace selvane
