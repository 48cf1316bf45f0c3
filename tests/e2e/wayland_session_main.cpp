// selvane-wayland-session: runs a command beside a private headless sway, the
// one the Wayland tests start (tests/e2e/wayland_session.h), for the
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
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "tests/e2e/wayland_session.h"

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
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start the command");
    if (child == 0) {
      for (const auto& [name, value] : session.Env()) {
        if (value.empty()) {
          unsetenv(name.c_str());
        } else {
          setenv(name.c_str(), value.c_str(), 1);
        }
      }
      setenv("SELVANE_COMPOSITOR_PID", std::to_string(session.CompositorPid()).c_str(), 1);
      setenv("SELVANE_XWAYLAND_DISPLAY", session.XDisplay().c_str(), 1);
      setenv("SELVANE_AS_SESSION_USER", asUser.c_str(), 1);
      execvp(argv[k], argv + k);
      std::fprintf(stderr, "selvane-wayland-session: cannot run %s: %s\n", argv[k], std::strerror(errno));
      _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "selvane-wayland-session: %s\n", e.what());
    return 1;
  }
}
