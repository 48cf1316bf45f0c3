// The few calls of selvane-render that differ between POSIX systems and
// Windows: creating a file that must not exist yet, writing a descriptor,
// waiting until standard output takes more, and the signals that stop a render.
// Everything else in tools/ is written once for both.
#pragma once

#include <cstddef>
#include <string>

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
// already; a named pipe is opened for its reader. Returns a descriptor, or -1
// with errno set.
int OpenOutputFile(const std::string& path);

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

// The signals that end a render early: SIGINT, SIGTERM and SIGHUP. While an
// object of this class lives they are held back, each time between two
// checks, so that they come only where the render can stop cleanly: nothing
// half-written is left and the lines of finished frames are out. A signal that
// was ignored when the program started stays ignored.
//
// SIGXFSZ is ignored instead: a write past the file-size limit then fails with
// its reason, "File too large", and is reported like any other write failure.
//
// On Windows the console's Ctrl+C and Ctrl+Break are taken the same way, at
// the same checks, and the render ends with the status Ctrl+C gives a console
// program (STATUS_CONTROL_C_EXIT).
class TStopSignals {
 public:
  TStopSignals();
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  // Takes a stop signal that has come since the last check, if any. Returns
  // whether one has come, now or before.
  bool Arrived();
  // The first stop signal that came, or 0.
  int Caught() const { return First; }

  // Ends the process as the caught signal would have ended it: its default
  // action, so the parent sees the signal in the status. Returns an exit status
  // for the caller to use only if that failed to end the process.
  int EndAsCaught();

 private:
  int First = 0;
#ifndef _WIN32
  sigset_t Stops;           // the stop signals held back
  sigset_t SavedMask;       // the mask before
  struct sigaction SavedFileSizeAction;
#endif
};

}  // namespace selvane
