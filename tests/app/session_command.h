// The end of selvane-x-session and selvane-wayland-session: the command runs
// with the session's environment, and its exit status is the program's.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace selvane::e2e {

// Runs argv (a null-ended list) with these variables set, or unset where
// empty, to its end; its exit status, or 128 + the signal that ended it.
inline int RunSessionCommand(const char* program, char** argv, const std::map<std::string, std::string>& env) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the command");
  if (child == 0) {
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    execvp(argv[0], argv);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", program, argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace selvane::e2e
