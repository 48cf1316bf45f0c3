// A private Wayland compositor for one test: sway, run headless with its
// software renderer as an unprivileged user (sway will not run as root; see
// test_user.h), in a runtime folder of its own, so tests run side by side;
// with Xwayland when asked. And the tools that drive and read it, run as
// that user too: swaymsg for sway's commands and its tree of windows, grim
// for the screen, wtype for keys. Everything started is stopped again when
// the session ends.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/test_user.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {

struct TWaylandOutput {
  int Width = 1280;
  int Height = 1024;
  // The output's scale, as the user sets it in sway.
  int Scale = 1;
  // Xwayland beside it, for X programs; its display is XDisplay().
  bool Xwayland = false;
};

// A window as sway's tree tells it.
struct TView {
  std::string Name;
  // "xdg_shell" for a Wayland client's window, "xwayland" for an X one's.
  std::string Shell;
  // Its content on the output, in logical pixels, and its title bar (empty
  // when it has none).
  int X = 0, Y = 0, Width = 0, Height = 0;
  int TitleHeight = 0;
  bool Floating = false;
  bool Focused = false;
  long Pid = 0;
};

class TWaylandSession {
 public:
  explicit TWaylandSession(TWaylandOutput output = {});
  ~TWaylandSession();
  TWaylandSession(const TWaylandSession&) = delete;
  TWaylandSession& operator=(const TWaylandSession&) = delete;

  const TWaylandOutput& Output() const { return Output_; }
  // The compositor's socket, as WAYLAND_DISPLAY names it.
  const std::string& Socket() const { return Socket_; }
  // Xwayland's display, when asked for.
  const std::string& XDisplay() const { return XDisplay_; }
  pid_t CompositorPid() const { return Compositor_.Pid(); }
  // A folder the session's user may write to and the test may read.
  const std::string& Dir() const { return Dir_; }
  // The environment of a Wayland client here: no X display, and nothing
  // that asks SDL for a driver.
  std::map<std::string, std::string> Env() const;

  // Starts a program as the session's user, with these variables on top of
  // Env(); its output goes to files in Dir().
  TProcess Start(const std::vector<std::string>& argv, const std::string& name,
                 const std::map<std::string, std::string>& env = {}) const;
  // The command line that runs argv as the session's user.
  std::vector<std::string> AsUser(const std::vector<std::string>& argv) const { return User_.Wrap(argv); }
  // Runs a tool as the session's user to its end (at most 20 s).
  TRun Run(const std::vector<std::string>& argv) const;
  std::string ReadFile(const std::string& name) const;

  // sway's windows with this exact title, at the moment.
  std::vector<TView> Views(const std::string& title) const;
  // The window with this title once sway shows it and it stays where it
  // is; nothing when none comes within the time.
  std::optional<TView> WaitForView(const std::string& title, TDuration limit = 30s) const;
  // A sway command (swaymsg); whether sway took it.
  bool Command(const std::string& command) const;
  // Sets the output's scale, as the user does in sway's settings.
  bool SetScale(int scale);
  // What the output shows in a rectangle of logical pixels, in the output's
  // own pixels (Scale times as many each way); empty when it cannot be read.
  TImage Grab(int x, int y, int width, int height) const;
  // Types keys through a virtual keyboard (wtype's arguments, such as
  // {"-k", "Escape"}), after giving the compositor 300 ms to take the new
  // keyboard: until it has, keys go nowhere.
  bool Keys(const std::vector<std::string>& keys) const;

  // Ends the compositor at once, as when it dies under its clients.
  void KillCompositor();

 private:
  TWaylandOutput Output_;
  TTestUser User_;
  std::string Dir_;
  std::string Runtime_;
  std::string Socket_;
  std::string SwaySocket_;
  std::string XDisplay_;
  TProcess Compositor_;
};

}  // namespace selvane::e2e
