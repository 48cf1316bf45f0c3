// The arm table against the full shader formula: at every crossing of every
// cell, to the last double and at the edges of the guard bands, and against
// the literal rendering of whole frames either side of crossings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "tests/support/crossing_phases.h"
#include "tests/reference/literal_frame.h"
#include "tests/scene/scene_fixture.h"

namespace selvane {
namespace {

std::int32_t FullLevel(const TScene& scene, const TArmThresholds& arms, int cell, double phase) {
  const TArmThresholds::TCell& c = arms.Cells[cell];
  return ShadeLevel(ArmPointAt(scene.AxisCos, scene.AxisSin, scene.TiltCos, c.Row, c.Col), phase);
}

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

TEST(ArmThresholds, LevelsAtEveryCrossingToTheLastDouble) {
  auto scene = PreparedScene();
  auto cache = PreparedCache(*scene);
  const TArmThresholds& arms = cache->Thresholds;
  ASSERT_TRUE(arms.Ready);
  long crossings = 0, inBand = 0, outsideBand = 0;
  for (int cell = 0; cell < arms.CellCount; ++cell) {
    for (const TCrossing& x : ExactCrossings(*scene, arms, cell)) {
      ++crossings;
      // The two doubles of the change itself, then phases stepped away by
      // whole units to either side, across the edges of the guard band.
      std::vector<double> phases{x.Before, x.At};
      const auto centre = PhaseTurns(x.At);
      for (TTurns step : {1u, 2u, 15u, 16u, 17u, 18u, 33u, 64u, 1000u}) {
        phases.push_back(TurnsPhase(centre + step));
        phases.push_back(TurnsPhase(centre - step));
      }
      // The same places whole turns below zero, where a clock running
      // backwards takes the phase.
      for (double turns : {-1.0, -977.0}) {
        phases.push_back(x.Before + turns);
        phases.push_back(x.At + turns);
      }
      for (double phase : phases) {
        ASSERT_EQ(arms.LevelAt(cell, phase), FullLevel(*scene, arms, cell, phase))
            << "cell " << cell << " phase " << phase;
        (arms.InGuardBand(cell, phase) ? inBand : outsideBand)++;
      }
      ASSERT_TRUE(arms.InGuardBand(cell, x.Before) && arms.InGuardBand(cell, x.At))
          << "a change of level outside the guard band, cell " << cell;
    }
  }
  // Nearly every crossing is found (the rest wrap past phase 0 or come in
  // pairs), and both ways of deciding a level were taken.
  EXPECT_GT(crossings, 49000);
  EXPECT_GT(inBand, 100000);
  EXPECT_GT(outsideBand, 100000);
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

// DrawGalaxy and the frame step both at phases on either side of crossings,
// every cell against the literal rendering.
TEST(ArmThresholds, FramesEitherSideOfCrossingsMatchTheLiteralRendering) {
  auto scene = PreparedScene();
  auto cache = PreparedCache(*scene);
  const TArmThresholds& arms = cache->Thresholds;
  std::vector<TCrossing> chosen;
  for (int cell = 17; cell < arms.CellCount; cell += 41) {
    if (arms.InCore(cell)) continue;
    const auto found = ExactCrossings(*scene, arms, cell);
    if (!found.empty()) chosen.push_back(found[cell % found.size()]);
  }
  ASSERT_GT(chosen.size(), 100u);
  std::sort(chosen.begin(), chosen.end(), [](const TCrossing& a, const TCrossing& b) { return a.At < b.At; });

  auto literal = PreparedScene(), composed = PreparedScene();
  auto changed = std::make_unique<TChangedCells>();
  // The frame step's scene shows the disc alone: its stars are out of view.
  for (int i = 1; i <= StarCount; ++i) composed->Stars[i] = {400000, 0, 1000, 1000, RGB(255, 255, 255)};
  // Through the crossings in order of phase, then back again: the frame step
  // moves its disc from each phase to the next.
  std::vector<double> phases;
  for (const TCrossing& x : chosen) phases.insert(phases.end(), {x.Before, x.At});
  for (auto x = chosen.rbegin(); x != chosen.rend(); ++x) phases.insert(phases.end(), {x->At, x->Before});
  for (double phase : phases) {
    literal->Phase = scene->Phase = composed->Phase = phase;
    literal::DrawGalaxy(*literal);
    scene->DrawGalaxy();
    ComposeFrame(*composed, *cache, 0, *changed);
    ASSERT_EQ(0, std::memcmp(scene->WorkGrid.Cells, literal->WorkGrid.Cells, sizeof scene->WorkGrid.Cells))
        << "phase " << phase;
    ASSERT_EQ(0, std::memcmp(composed->WorkGrid.Cells, literal->WorkGrid.Cells, sizeof composed->WorkGrid.Cells))
        << "phase " << phase;
  }
}

}  // namespace
}  // namespace selvane
