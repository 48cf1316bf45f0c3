// The frame a program settles on once its clock is held (held_clock.cpp,
// preloaded into it): the readings it took, read from the log the holder
// writes, replayed through the presenter onto the renderer's pixel canvas,
// the way the program makes its frames.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tests/app/x_session.h"
#include "tools/pixel_canvas.h"

namespace selvane::e2e {

// The frame of these clock readings, the first taken at show time, made the
// way the program makes its frames.
inline std::unique_ptr<TPixelCanvas> FrameOfReadings(const std::vector<std::uint32_t>& readings) {
  auto frame = std::make_unique<TPixelCanvas>();
  auto animation = ShownAnimation(readings.front());
  for (std::size_t i = 1; i < readings.size(); ++i) FrameTick(*animation, *frame, readings[i]);
  if (readings.size() == 1) FrameTick(*animation, *frame, readings.front());
  return frame;
}

// Holds the clock of the program with that process ID (SIGUSR1) and waits
// up to the limit for its readings in the log; nothing when none came.
inline std::unique_ptr<TPixelCanvas> HoldAndReplay(pid_t pid, const std::string& logPath, TDuration limit = 10s) {
  ::kill(pid, SIGUSR1);
  std::vector<std::uint32_t> readings;
  const bool written = WaitUntil(
      [&] {
        readings.clear();
        std::ifstream in(logPath);
        if (!in) return false;
        std::string line;
        while (std::getline(in, line)) {
          if (line == "overflow") return false;
          readings.push_back(static_cast<std::uint32_t>(std::stoul(line)));
        }
        return true;
      },
      limit);
  if (!written || readings.empty()) return nullptr;
  return FrameOfReadings(readings);
}

}  // namespace selvane::e2e
