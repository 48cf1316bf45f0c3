// What the system says of a running process in /proc/PID/status.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <optional>
#include <string>

namespace selvane::e2e {

// A field of the process's status in kB (such as "VmRSS", its resident
// memory, or "VmHWM", the most it has held); nothing once it has gone.
inline std::optional<long> StatusKilobytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string key = field + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return std::nullopt;
}

}  // namespace selvane::e2e
