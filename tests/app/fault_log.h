// What the program built with faults (tests/support/selvane_faults.cpp)
// wrote in its log, and the frame its clock readings make: a test reads the
// log to know what the program did, and compares the window with the frame.
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tests/app/x_session.h"

namespace selvane::e2e {

struct TFaultLog {
  // The clock readings the program took: show time, then one a frame.
  std::vector<std::uint32_t> Readings;
  // Which reading's frame failed at its first fill; -1 when none did.
  long FailedReading = -1;
  // The boxes dismissed, with the button each answered.
  std::vector<int> Dismissals;
  // The keys that reached the window, as virtual-key codes, in order.
  std::vector<int> Keys;
  // What each system box showed (Windows): "caption=... text=... ...".
  std::vector<std::string> Boxes;
};

inline TFaultLog ReadFaultLog(const std::string& text) {
  TFaultLog log;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // (Lines a Windows program writes end in CR LF.)
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("box ", 0) == 0) {
      log.Boxes.push_back(line.substr(4));
      continue;
    }
    if (line.size() < 3 || line[1] != ' ') continue;
    const long long value = std::stoll(line.substr(2));
    switch (line[0]) {
      case 'r': log.Readings.push_back(static_cast<std::uint32_t>(value)); break;
      case 'f': log.FailedReading = static_cast<long>(value); break;
      case 'd': log.Dismissals.push_back(static_cast<int>(value)); break;
      case 'k': log.Keys.push_back(static_cast<int>(value)); break;
      default: break;
    }
  }
  return log;
}

// Whether the program has handled at least this many keys: they are in its
// log, and a frame came after the last of them (a key is logged before it is
// handled, and the frame after it only once it has been).
inline bool KeysHandled(const std::string& text, std::size_t keys) {
  return ReadFaultLog(text).Keys.size() >= keys && text.rfind("\nr ") > text.rfind("\nk ");
}

// The frame the scene makes from the program's readings, the failed one
// ending at its first fill as the program's did.
inline TColorGrid ReplayedFrame(const TFaultLog& log) {
  class TCanvas final : public TPaintCanvas {
   public:
    bool FailNext = false;
    void SetBrushColor(TColor) override {}
    void FillRect(const TRect&) override {
      if (FailNext) {
        FailNext = false;
        throw std::runtime_error("the failing fill");
      }
    }
  } canvas;
  auto animation = MakeAnimation();
  ShowTime(*animation, [&] { return log.Readings.front(); });
  for (std::size_t k = 1; k < log.Readings.size(); ++k) {
    canvas.FailNext = static_cast<long>(k) == log.FailedReading;
    try {
      FrameTick(*animation, canvas, log.Readings[k]);
    } catch (const std::runtime_error&) {
    }
  }
  return animation->Scene.WorkGrid;
}

// How many of the 400 x 400 client pixels differ from the frame's cells, and
// where the first one is; on a desktop of whole scale k, of the 400k x 400k
// client pixels, each cell a k x k block.
struct TDifference {
  long Pixels = 0;
  std::string First;
};

inline TDifference CompareWithFrame(const TImage& shown, const TColorGrid& frame, int scale = 1) {
  TDifference difference;
  for (int y = 0; y < 400 * scale; ++y) {
    for (int x = 0; x < 400 * scale; ++x) {
      const TColor c = frame(y / scale + GridMin, x / scale + GridMin);
      const TPixel expected = static_cast<TPixel>(RedOf(c) << 16 | GreenOf(c) << 8 | BlueOf(c));
      if (shown.At(x, y) != expected && difference.Pixels++ == 0) {
        difference.First = std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return difference;
}

}  // namespace selvane::e2e
