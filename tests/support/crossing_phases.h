// Phases at which a cell of the disc changes shade, found to the last double
// with the full shader formula: the hardest places for anything that decides
// shades without working every one out.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/arm_shade.h"
#include "scene/arm_thresholds.h"
#include "scene/bit_cast.h"
#include "scene/scene.h"

namespace selvane {

struct TCrossing {
  int Cell;       // into the arm table
  double Before;  // the double below At ...
  double At;      // ... where the level by the full formula differs
};

// The phase that a whole number of table units stands for, in [0, 1).
inline double TurnsPhase(std::uint32_t turns) { return turns * 0x1p-32; }

// For every crossing that the arm table records for the cell, the pair of
// neighbouring doubles at which the full formula's level changes, found by
// halving a bracket of 256 units around it. Crossings whose bracket would wrap
// past phase 0, or holds an even number of changes, are left out.
inline std::vector<TCrossing> ExactCrossings(const TScene& scene, const TArmThresholds& thresholds, int cell) {
  std::vector<TCrossing> found;
  const TArmThresholds::TCell& c = thresholds.Cells[cell];
  const TArmPoint point = ArmPointAt(scene.AxisCos, scene.AxisSin, scene.TiltCos, c.Row, c.Col);
  auto level = [&](double phase) { return ShadeLevel(point, phase); };
  TTurns phases[2 * TArmThresholds::MaxThresholds];
  const int n = thresholds.CrossingPhases(cell, phases);
  for (int k = 0; k < n; ++k) {
    const TTurns lo = phases[k] - 128, hi = phases[k] + 128;
    if (lo > hi) continue;
    // Positive doubles order like their bit patterns.
    auto key = [](double p) { return BitCast<std::int64_t>(p); };
    auto at = [](std::int64_t k) { return BitCast<double>(k); };
    std::int64_t a = key(TurnsPhase(lo)), b = key(TurnsPhase(hi));
    const int low = level(at(a));
    if (level(at(b)) == low) continue;
    while (b - a > 1) {
      const std::int64_t mid = a + (b - a) / 2;
      (level(at(mid)) == low ? a : b) = mid;
    }
    found.push_back({cell, at(a), at(b)});
  }
  return found;
}

}  // namespace selvane
