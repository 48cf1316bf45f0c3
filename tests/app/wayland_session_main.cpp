// selvane-wayland-session: runs a command beside a private headless sway, the
// one the Wayland tests start (tests/app/wayland_session.h), for the
// benchmark that runs the program on it.
//
//   selvane-wayland-session [--scale N] [--xwayland] COMMAND [ARGUMENTS...]
//
// The command runs as the caller, with XDG_RUNTIME_DIR, WAYLAND_DISPLAY and
// SWAYSOCK naming the compositor, DISPLAY unset, SELVANE_COMPOSITOR_PID its
// process, SELVANE_XWAYLAND_DISPLAY Xwayland's display (with --xwayland), and
// SELVANE_AS_SESSION_USER the words that run a program as the compositor's
// user (empty when that is the caller): Xwayland lets in its own user alone.
// Its standard streams are this program's. When it ends, so does the
// compositor, and its exit status is this program's (a death by a signal
// gives 128 + the signal).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tests/app/session_command.h"
#include "tests/app/wayland_session.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: selvane-wayland-session [--scale N] [--xwayland] COMMAND [ARGUMENTS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selvane::e2e;
  TWaylandOutput output;
  int k = 1;
  for (; k < argc && argv[k][0] == '-'; ++k) {
    const std::string option = argv[k];
    if (option == "--scale" && k + 1 < argc) {
      output.Scale = std::atoi(argv[++k]);
      if (output.Scale < 1) return Usage();
    } else if (option == "--xwayland") {
      output.Xwayland = true;
    } else {
      return Usage();
    }
  }
  if (k == argc) return Usage();
  try {
    TWaylandSession session(output);
    std::string asUser;
    for (const std::string& word : session.AsUser({})) asUser += (asUser.empty() ? "" : " ") + word;
    auto env = session.Env();
    env["SELVANE_COMPOSITOR_PID"] = std::to_string(session.CompositorPid());
    env["SELVANE_XWAYLAND_DISPLAY"] = session.XDisplay();
    env["SELVANE_AS_SESSION_USER"] = asUser;
    return RunSessionCommand("selvane-wayland-session", argv + k, env);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "selvane-wayland-session: %s\n", e.what());
    return 1;
  }
}
