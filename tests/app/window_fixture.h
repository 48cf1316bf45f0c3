// The fixture of the end-to-end tests: the real selvane on a private Xvfb
// display, found by its title and read off the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/picture.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {

inline constexpr int ScreenWidth = 1280;
inline constexpr int ScreenHeight = 1024;

class WindowTest : public ::testing::Test {
 protected:
  // Starts the program (argv: the program and its arguments, perhaps behind
  // a launcher such as Wine), with more variables in its environment if
  // given, and waits until its window is shown and placed.
  void LaunchProgram(const std::vector<std::string>& argv, bool withWindowManager = true, TScreen screen = {},
                     const std::map<std::string, std::string>& env = {}) {
    WithWindowManager = withWindowManager;
    if (!Session) Session = std::make_unique<TXSession>(withWindowManager, screen);
    App = Session->Start(argv, "selvane", env);
    const auto window = Session->WaitForWindow("Selvane", 60s);
    ASSERT_TRUE(window) << "no window titled Selvane appeared; the program "
                        << (App.Running() ? "runs" : "has ended") << "; its stderr: " << Session->ReadFile("selvane.err")
                        << "; the window manager lists: " << Session->Run({"wmctrl", "-l"}).Out
                        << "; the screen holds: " << Session->Run({"xwininfo", "-root", "-children"}).Out;
    Window = *window;
    // The window manager may still be framing and placing it: wait until it
    // stands where the program asks, centred on the screen, frame included.
    std::string where;
    if (!WaitUntil([&] { return Session->Centred(Window, withWindowManager, &where, TitleBarSlack); }, 30s)) {
      ADD_FAILURE() << "the window was never placed where it asks to be, centred on the screen: " << where;
    }
  }

#ifdef SELVANE_BINARY
  // Starts selvane itself.
  void Launch(bool withWindowManager = true, TScreen screen = {}, const std::map<std::string, std::string>& env = {}) {
    LaunchProgram({SELVANE_BINARY}, withWindowManager, screen, env);
  }
#endif

  // The program's log when it was started with SELVANE_FAULT_LOG naming
  // FaultLogPath() (tests/support/selvane_faults.cpp).
  std::string FaultLogPath() const { return Session->Dir() + "/faults"; }
  std::string FaultLogText() const { return Session->ReadFile("faults"); }

  TImage Client() const {
    const auto g = Session->Geometry(Window);
    // Empty while the window is partly off the screen (as it may be for a
    // moment while the window manager places it).
    return Session->Grab(g.X, g.Y, 400, 400);
  }

  // Waits until the window shows the animation (the first frames may still
  // be on their way).
  bool WaitForGalaxy(TDuration limit = 10s) const {
    return WaitUntil([&] { return ShowsTheGalaxy(Examine(Client())); }, limit, 100ms);
  }

  // Gives the window the keyboard. The request is repeated until it holds:
  // a window manager may pass over one that comes while it is busy.
  void Focus() const {
    ASSERT_TRUE(Session->GiveKeyboard(Window, WithWindowManager)) << "the window did not get the keyboard";
  }

  void Keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    ASSERT_EQ(Session->Run(argv).Code, 0);
  }

  std::string Stderr() const { return Session->ReadFile("selvane.err"); }

  bool WithWindowManager = true;
  // How many pixels taller than the window manager's the title bar of the
  // frame the program centred may be (see TXSession::Centred).
  int TitleBarSlack = 0;
  // Shared where a suite keeps one X server for all its tests.
  std::shared_ptr<TXSession> Session;
  TProcess App;
  unsigned long Window = 0;

  void TearDown() override {
    App.Stop();
    Session.reset();
  }
};

}  // namespace selvane::e2e
