// The arm wave's cosines, cos(a * 6 - 2 pi P), for every cell on the arms of
// the shown disc at many phases. A default run takes 256 phases per cell
// (about 1.5 million cosines); SELVANE_MATH_FULL=1 takes 4096 (about 25
// million, a few minutes).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "scene/arm_shade.h"
#include "scene/disc_row.h"
#include "scene/extended_math.h"
#include "tests/scene/format_values.h"
#include "tests/scene/mpfr_reference.h"

namespace selvane::test {
namespace {

TEST(ExtendedMathArmWave, CosineOfEveryArmCellAtManyPhases) {
  const Real perDegree = Pi / 180;
  const double tiltCos = HoldDouble(Cos(70 * perDegree));
  const double axisCos = HoldDouble(Cos(30 * perDegree)), axisSin = HoldDouble(Sin(30 * perDegree));
  std::vector<double> angles;
  for (int row = -46; row <= 46; ++row) {
    const TDiscRow span = DiscRowAt(axisCos, axisSin, tiltCos, row);
    if (!span.MeetsDisc) continue;
    for (int col = span.DiscFirst; col <= span.DiscLast; ++col) {
      const TArmPoint p = ArmPointAt(axisCos, axisSin, tiltCos, row, col);
      if (p.Q <= 6400 && p.T >= 0) angles.push_back(p.A);
    }
  }
  ASSERT_GT(angles.size(), 5000u);

  const char* full = std::getenv("SELVANE_MATH_FULL");
  const int phases = full != nullptr && std::strcmp(full, "1") == 0 ? 4096 : 256;
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> within(0.0, 1.0);
  TMpfr in(64), out(64);
  std::int64_t wrong = 0, count = 0;
  for (int k = 0; k < phases; ++k) {
    // One phase in each of the equal steps round the cycle, anywhere in it.
    const double phase = (k + within(random)) / phases;
    for (const double a : angles) {
      const Real x = static_cast<Real>(a) * 6 - FullTurn * static_cast<Real>(phase);
      SetReal(in, x);
      mpfr_cos(out, in, MPFR_RNDN);
      if (!SameBits(Cos(x), GetReal(out))) {
        if (++wrong <= 5) ADD_FAILURE() << "cos " << Describe(x);
      }
      ++count;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << count;
}

}  // namespace
}  // namespace selvane::test
