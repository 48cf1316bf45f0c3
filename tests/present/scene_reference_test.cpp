// The disc and the arm table against the literal rendering and the full
// shader formula: the disc cell for cell over many phases, the arm table's
// levels at every crossing of every cell to the last double, and whole
// frames either side of crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/literal_frame.h"
#include "tests/scene/scene_fixture.h"
#include "tests/support/crossing_phases.h"

namespace selvane {
namespace {

TEST(DrawGalaxy, MatchesTheLiteralRenderingOverManyPhases) {
  auto fast = PreparedScene(), literal = PreparedScene();
  for (int k = 0; k < 300; ++k) {
    // Evenly spread phases, and the same phases nudged by the smallest steps.
    double phase = k / 300.0;
    if (k % 3 == 1) phase = std::nextafter(phase, 1.0);
    if (k % 3 == 2) phase = std::nextafter(phase, 0.0) < 0 ? 0 : std::nextafter(phase, 0.0);
    fast->Phase = literal->Phase = phase;
    fast->DrawGalaxy();
    literal::DrawGalaxy(*literal);
    ASSERT_EQ(0, std::memcmp(fast->WorkGrid.Cells, literal->WorkGrid.Cells, sizeof fast->WorkGrid.Cells))
        << "phase " << phase;
  }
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
