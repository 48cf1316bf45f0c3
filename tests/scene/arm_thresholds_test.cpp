// The arm table against the full shader formula: the cells it covers, its
// levels at random phases within and beyond one turn, and the cells it
// visits. (Every crossing, and whole frames about them:
// tests/present/scene_reference_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "tests/support/crossing_phases.h"
#include "tests/support/literal_frame.h"
#include "tests/scene/scene_fixture.h"

namespace selvane {
namespace {

TEST(ArmThresholds, CoversEverySpanCellOfTheShowOrientation) {
  auto scene = PreparedScene();
  auto cache = PreparedCache(*scene);
  const TArmThresholds& arms = cache->Thresholds;
  ASSERT_TRUE(arms.Ready);
  int cells = 0;
  for (int y = GridMin; y <= GridMax; ++y) {
    const TDiscRow row = DiscRowAt(scene->AxisCos, scene->AxisSin, scene->TiltCos, y);
    if (!row.MeetsDisc) continue;
    for (int x = row.DiscFirst; x <= row.DiscLast; ++x, ++cells) {
      const int i = arms.IndexOf(y, x);
      ASSERT_EQ(i, cells);
      ASSERT_EQ(arms.Cells[i].Row, y);
      ASSERT_EQ(arms.Cells[i].Col, x);
    }
    EXPECT_EQ(arms.IndexOf(y, row.DiscFirst - 1), -1);
    EXPECT_EQ(arms.IndexOf(y, row.DiscLast + 1), -1);
  }
  EXPECT_EQ(cells, arms.CellCount);
  // Only the show orientation is served; any other is shaded in full.
  EXPECT_TRUE(arms.ServesOrientation(scene->TiltCos, scene->AxisCos, scene->AxisSin));
  EXPECT_FALSE(arms.ServesOrientation(scene->TiltCos, scene->AxisCos, 0.25));
}

TEST(ArmThresholds, LevelsAtRandomPhasesWithinAndBeyondOneTurn) {
  auto scene = PreparedScene();
  auto cache = PreparedCache(*scene);
  const TArmThresholds& arms = cache->Thresholds;
  std::mt19937_64 random(7);
  // Phases of the turn the frames keep to, and the phases a clock running
  // backwards leaves: below zero, out to where the thresholds stop deciding.
  const std::pair<double, double> ranges[] = {{0, 1}, {-1, 0}, {-5000, 0}, {-TArmThresholds::PhaseLimit, -1}};
  for (auto [low, high] : ranges) {
    std::uniform_real_distribution<double> anyPhase(low, high);
    for (int cell = 0; cell < arms.CellCount; ++cell)
      for (int k = 0; k < 12; ++k) {
        const double phase = anyPhase(random);
        ASSERT_EQ(arms.LevelAt(cell, phase), FullLevel(*scene, arms, cell, phase))
            << "cell " << cell << " phase " << phase;
      }
  }
  EXPECT_TRUE(TArmThresholds::ServesPhase(-TArmThresholds::PhaseLimit / 2));
  EXPECT_FALSE(TArmThresholds::ServesPhase(-TArmThresholds::PhaseLimit));
}

TEST(ArmThresholds, VisitsEveryCellWhoseLevelChanges) {
  auto scene = PreparedScene();
  auto cache = PreparedCache(*scene);
  const TArmThresholds& arms = cache->Thresholds;
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> anyPhase(0, 1);
  std::uniform_int_distribution<int> stepTurns(0, 1 << 24);
  std::vector<char> visited(arms.CellCount);
  int checked = 0;
  for (int k = 0; k < 400; ++k) {
    // Short steps forward and back, some across phase 0, and a few longer.
    const double from = k % 50 == 0 ? 0.999999999 : anyPhase(random);
    double to = from + (k % 2 ? 1 : -1) * stepTurns(random) * 0x1p-32 * (k % 7 == 0 ? 64 : 1);
    if (to < 0) to += 1;
    if (to >= 1) to -= 1;
    std::fill(visited.begin(), visited.end(), 0);
    if (!arms.VisitCrossed(from, to, [&](int cell) { visited[cell] = 1; })) continue;
    ++checked;
    for (int cell = 0; cell < arms.CellCount; ++cell) {
      if (arms.InCore(cell) || visited[cell]) continue;
      ASSERT_EQ(arms.LevelAt(cell, from), arms.LevelAt(cell, to)) << "cell " << cell << ": " << from << " -> " << to;
    }
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace selvane
