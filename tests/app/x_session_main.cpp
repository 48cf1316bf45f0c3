// selvane-x-session: runs a command on a private X display, the one the
// end-to-end tests start (tests/app/x_session.h), for the scripts that show
// windows (the benchmarks of the window, the picture of the box in docs/).
//
//   selvane-x-session [--screen WxHxD] [--no-shared-memory] [--no-window-manager] COMMAND [ARGUMENTS...]
//
// The command runs with DISPLAY naming the display and SELVANE_X_SERVER_PID
// the X server's process; its standard streams are this program's. When it
// ends, so do the window manager and the server, and its exit status is
// this program's (a death by a signal gives 128 + the signal).
#include <cstdio>
#include <exception>
#include <string>

#include "tests/app/session_command.h"
#include "tests/app/x_session.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: selvane-x-session [--screen WxHxD] [--no-shared-memory] [--no-window-manager] COMMAND "
               "[ARGUMENTS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selvane::e2e;
  TScreen screen;
  bool windowManager = true;
  int k = 1;
  for (; k < argc && argv[k][0] == '-'; ++k) {
    const std::string option = argv[k];
    if (option == "--screen" && k + 1 < argc) {
      if (std::sscanf(argv[++k], "%dx%dx%d", &screen.Width, &screen.Height, &screen.Depth) != 3) return Usage();
    } else if (option == "--no-shared-memory") {
      screen.SharedMemory = false;
    } else if (option == "--no-window-manager") {
      windowManager = false;
    } else {
      return Usage();
    }
  }
  if (k == argc) return Usage();
  try {
    TXSession session(windowManager, screen);
    auto env = session.Env();
    env["SELVANE_X_SERVER_PID"] = std::to_string(session.ServerPid());
    return RunSessionCommand("selvane-x-session", argv + k, env);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "selvane-x-session: %s\n", e.what());
    return 1;
  }
}
