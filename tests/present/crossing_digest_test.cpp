// Every place where a cell of the disc changes shade, decided two ways: by the
// frame step's thresholds and by the full formula, at the crossing and at the
// eight doubles either side of it. They must agree, and the levels, with the
// thresholds themselves, reduce to a digest kept here, the same on every
// machine the build supports.
//
// SELVANE_CROSSING_STRIDE=N checks only every N-th cell (N a divisor of 16),
// for slow machines; the digest covers every 16th cell either way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "tests/support/crossing_phases.h"
#include "tests/support/digest.h"
#include "scene/frame_cache.h"

namespace selvane {
namespace {

constexpr int DigestStride = 16;

int Stride() {
  const char* text = std::getenv("SELVANE_CROSSING_STRIDE");
  const int stride = text ? std::atoi(text) : 1;
  return stride >= 1 && DigestStride % stride == 0 ? stride : 1;
}

TEST(CrossingDigest, EveryCrossingDecidesAsTheFullFormula) {
  auto scene = std::make_unique<TScene>();
  scene->Prepare();
  auto cache = std::make_unique<TFrameCache>();
  cache->Prepare(*scene);
  const TArmThresholds& arms = cache->Thresholds;
  ASSERT_TRUE(arms.Ready);

  TDigest table, levels;
  for (int cell = 0; cell < arms.CellCount; ++cell) {
    const TArmThresholds::TCell& c = arms.Cells[cell];
    table.AddInt(c.Crest);
    table.AddInt(c.LowLevel);
    table.AddInt(c.HighLevel);
    for (TTurns distance : c.Distances) table.AddInt(distance);
  }

  const int stride = Stride();
  long checked = 0;
  for (int cell = 0; cell < arms.CellCount; cell += stride) {
    const TArmThresholds::TCell& c = arms.Cells[cell];
    const TArmPoint point = ArmPointAt(scene->AxisCos, scene->AxisSin, scene->TiltCos, c.Row, c.Col);
    for (const TCrossing& x : ExactCrossings(*scene, arms, cell)) {
      double phase = x.At;
      for (int k = 0; k < 8; ++k) phase = std::nextafter(phase, 0.0);
      for (int k = -8; k <= 8; ++k, phase = std::nextafter(phase, 1.0)) {
        const std::int32_t level = arms.LevelAt(cell, phase);
        ASSERT_EQ(level, ShadeLevel(point, phase)) << "cell " << cell << " phase " << phase;
        ++checked;
        if (cell % DigestStride == 0) {
          levels.AddInt(cell);
          levels.AddDouble(phase);
          levels.AddInt(level);
        }
      }
    }
  }
  EXPECT_GT(checked, 17 * 49000 / stride);
  EXPECT_EQ(table.Value, 0xC8ECBC040AD80D5u) << "thresholds: 0x" << std::hex << table.Value;
  EXPECT_EQ(levels.Value, 0x6FEA3BAD9E28754Bu) << "levels: 0x" << std::hex << levels.Value;
}

}  // namespace
}  // namespace selvane
