// A private X display for one test: Xvfb on a display number it picks
// itself, optionally a window manager (openbox), and helpers to run the X
// tools against it and to read its pixels. Everything started is stopped
// again when the session ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace selvane::e2e {

using namespace std::chrono_literals;
using TDuration = std::chrono::milliseconds;

// A child process; stdout and stderr go to files. It is sent SIGTERM if the
// test process dies first.
class TProcess {
 public:
  TProcess() = default;
  // env: variables to set (an empty value removes the variable).
  static TProcess Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                        const std::string& outPath, const std::string& errPath, int keepFd = -1);
  TProcess(TProcess&& other) noexcept;
  TProcess& operator=(TProcess&& other) noexcept;
  ~TProcess();

  pid_t Pid() const { return Pid_; }
  bool Running();
  // The exit code, or nothing if it has not ended within the time (a
  // death by signal gives 128 + signal).
  std::optional<int> Wait(TDuration limit);
  // The signal that ended it, 0 if it exited (or still runs).
  int TermSignal() const { return TermSignal_; }
  void Signal(int sig) const;
  // Ends it if it still runs: SIGTERM, then SIGKILL.
  void Stop();

 private:
  pid_t Pid_ = -1;
  std::optional<int> Status_;
  int TermSignal_ = 0;
};

struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// A colour as the screen shows it, each channel taken to 8 bits: 0xRRGGBB.
using TPixel = std::uint32_t;

struct TImage {
  int Width = 0;
  int Height = 0;
  std::vector<TPixel> Pixels;
  TPixel At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The X server's screen: its colour depth, and whether clients may hand it
// pixels through shared memory (a remote display cannot); its size; and the
// authority file whose cookies alone it lets in (empty: anyone).
struct TScreen {
  TScreen() = default;
  TScreen(int depth, bool sharedMemory) : Depth(depth), SharedMemory(sharedMemory) {}
  int Depth = 24;
  bool SharedMemory = true;
  int Width = 1280;
  int Height = 1024;
  std::string AuthFile;
  // Whether the window manager keeps its key bindings (Alt+F4 closes the
  // window it has); without them every key reaches the program, as on
  // Windows, where the system itself turns Alt+F4 into a close.
  bool WindowManagerKeys = true;
};

class TXSession {
 public:
  // Starts Xvfb (1280 x 1024 unless the screen says) and, if asked, openbox.
  explicit TXSession(bool withWindowManager, TScreen screen = {});
  ~TXSession();
  TXSession(const TXSession&) = delete;
  TXSession& operator=(const TXSession&) = delete;

  const std::string& Display() const { return Display_; }
  // The screen it was started with (its size, depth...).
  const TScreen& Screen() const { return Screen_; }
  const std::string& Dir() const { return Dir_; }
  // The X server's process (for measuring what it does).
  pid_t ServerPid() const { return Server_.Pid(); }
  // The environment for programs on this display.
  std::map<std::string, std::string> Env() const;

  // Runs an X tool to its end (at most 20 s).
  TRun Run(const std::vector<std::string>& argv) const;
  // Starts a program on this display, with more variables in its
  // environment if given; its output goes to files in Dir().
  TProcess Start(const std::vector<std::string>& argv, const std::string& name,
                 const std::map<std::string, std::string>& env = {}) const;
  std::string ReadFile(const std::string& name) const;

  // The id of the top-level window with this exact title, once it is
  // mapped; nothing if none appears within the time.
  std::optional<unsigned long> WaitForWindow(const std::string& title, TDuration limit) const;
  // Every mapped top-level window with this exact title (UTF-8) that the
  // window manager keeps.
  std::vector<unsigned long> Windows(const std::string& title) const;
  // The widths of the frame the window manager put around a window.
  struct TFrame {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
  };
  std::optional<TFrame> FrameExtents(unsigned long window) const;
  // The window's client area on the screen: left, top, width, height.
  struct TGeometry {
    int X = 0, Y = 0, Width = 0, Height = 0;
  };
  TGeometry Geometry(unsigned long window) const;
  // Whether the window stands where a program that centres it on the screen
  // asks: framed, once the window manager has put its frame round it and
  // said how wide that is (_NET_FRAME_EXTENTS), the frame centred, else its
  // client area, each within a pixel either way. Where it stands goes into
  // where, if given. A program that centred a frame whose title bar is up to
  // titleBarSlack pixels taller than the window manager's (drawn at a larger
  // scale, say) stands lower by up to half that.
  bool Centred(unsigned long window, bool framed, std::string* where = nullptr, int titleBarSlack = 0) const;
  // Gives the window the keyboard, asking again until it holds (a window
  // manager may pass over a request that comes while it is busy): through
  // the window manager where there is one, else straight. False when it
  // did not hold within the time.
  bool GiveKeyboard(unsigned long window, bool throughWindowManager = true, TDuration limit = 20s) const;
  // Whether the window is mapped and all its ancestors too.
  bool Viewable(unsigned long window) const;
  // What the screen shows in a rectangle.
  TImage Grab(int x, int y, int width, int height) const;
  // The fewest bits any colour channel of the screen has (8 at 24 bits).
  int ChannelBits() const;

  // Ends the X server, as when the display goes away under the programs.
  void StopServer();

  // A plain white window laid over the given area (no window manager
  // decides its place); returns its id. RemoveCover destroys it. With
  // inputOnly, a window that takes input and has no pixels (InputOnly).
  unsigned long Cover(int x, int y, int width, int height, bool inputOnly = false) const;
  void RemoveCover(unsigned long window) const;
  // Gives a window another size, as its owner would.
  void Resize(unsigned long window, int width, int height) const;
  // Moves a window and gives it another size in one request.
  void Place(unsigned long window, int x, int y, int width, int height) const;
  // The events that any client has asked the X server to report of a
  // window (its all_event_masks), an X event mask.
  long EventMasks(unsigned long window) const;

 private:
  std::string Dir_;
  std::string Display_;
  TScreen Screen_;
  TProcess Server_;
  TProcess WindowManager_;
  void* Connection_ = nullptr;  // the test's own Display*
};

// What the file holds, or nothing where it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Repeats the probe until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& probe, TDuration limit, TDuration step = 50ms);

}  // namespace selvane::e2e
