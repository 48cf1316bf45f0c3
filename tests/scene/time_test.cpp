/*
 * Checks ElapsedMs, the signed millisecond difference of two 32-bit clock readings, which stays
 * right when the clock wraps in either the signed or the unsigned view. Also checks AdvancePhase,
 * which adds a fifth of a turn per second and keeps only the fraction.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "scene/scene.h"

namespace selvane {
namespace {

TEST(ElapsedMs, ReadingsAcrossBothClockBoundaries) {
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t Last, Now, Elapsed;
  };
  const Case cases[] = {
      {100, 100, 0},
      {-3, 7, 10},          // the unsigned clock wrapping through 0
      {Max - 4, Min + 5, 10},  // the signed view stepping across 2^31
      {Max, Min, 1},
      {0, Max, Max},
      {7, -3, -10},         // a clock that went back
  };
  for (const Case& c : cases) EXPECT_EQ(ElapsedMs(c.Now, c.Last), c.Elapsed) << c.Last << " -> " << c.Now;
}

TEST(AdvancePhase, AdvancesByAFifthPerSecondAndKeepsTheFraction) {
  struct Case {
    double Phase;
    std::int32_t Elapsed;
    double Expected;
  };
  const Case cases[] = {
      {0.25, 0, 0.25},
      {0, 1000, 0.2},
      {0.75, 2500, 0.25},
      {0.25, 5000, 0.25},
      {0, 12500, 0.5},
      {0.9, 1000, 0.10000000000000009},
      {0, 16, 0.0032},
  };
  // 0.9 plus 0.2 is 1.1, and taking 1 off leaves 0.10000000000000009 after rounding; 12500 ms is
  // 2.5 turns, which leaves 0.5.
  for (const Case& c : cases) EXPECT_EQ(AdvancePhase(c.Phase, c.Elapsed), c.Expected) << c.Phase << " + " << c.Elapsed;
}

}  // namespace
}  // namespace selvane
