// Zeros, infinities, NaN and the exact results, at every level and through
// the functions themselves, against MPFR's IEEE conventions.
#include <gtest/gtest.h>

#include <limits>

#include "scene/extended_math.h"
#include "tests/math/mpfr_reference.h"

namespace selvane::test {
namespace {

constexpr Real Inf = std::numeric_limits<Real>::infinity();
const Real NaNValue = std::numeric_limits<Real>::quiet_NaN();
const Real Tiny = std::numeric_limits<Real>::denorm_min();
const Real Huge = std::numeric_limits<Real>::max();

TEST(ExtendedMathConventions, Atan2OfEverySignZeroAndInfinityCombination) {
  WidenMpfrRange();
  const Real values[] = {0.0L, -0.0L, 1.0L, -1.0L, 3.5L, -2.25L, Inf, -Inf, Tiny, -Tiny, Huge, -Huge, NaNValue};
  for (Real y : values) {
    for (Real x : values) {
      const Real want = ReferenceAtan2(y, x);
      EXPECT_TRUE(SameBits(Atan2(y, x), want)) << "atan2(" << y << ", " << x << ")";
      for (int level = 0; level < ExtendedMathLevelCount; ++level) {
        const TMathLevel r = Atan2AtLevel(y, x, level);
        EXPECT_TRUE(r.Decided && SameBits(r.Value, want)) << "level " << level << " atan2(" << y << ", " << x << ")";
      }
    }
  }
}

TEST(ExtendedMathConventions, ExactAndNonFiniteCases) {
  WidenMpfrRange();
  // cos and sin: zeros keep their sign in sin; infinities and NaN give NaN.
  for (Real x : {0.0L, -0.0L, Inf, -Inf, NaNValue, Tiny, -Tiny, Huge, -Huge}) {
    EXPECT_TRUE(SameBits(Cos(x), ReferenceCos(x))) << x;
    EXPECT_TRUE(SameBits(Sin(x), ReferenceSin(x))) << x;
  }
  // acos: the ends and the middle exactly, NaN outside [-1, 1].
  for (Real x : {1.0L, -1.0L, 0.0L, -0.0L, Inf, -Inf, NaNValue, 1.0L + 0x1p-63L, -1.0L - 0x1p-63L, 2.0L, Huge, Tiny}) {
    const Real want = ReferenceAcos(x);
    EXPECT_TRUE(SameBits(Acos(x), want)) << x;
    for (int level = 0; level < ExtendedMathLevelCount; ++level) {
      const TMathLevel r = AcosAtLevel(x, level);
      EXPECT_TRUE(r.Decided && SameBits(r.Value, want)) << "level " << level << " acos " << x;
    }
  }
  EXPECT_TRUE(SameBits(Acos(-1.0L), Pi));
}

}  // namespace
}  // namespace selvane::test
