// Zeros, infinities, NaN and the exact results, at every level and through
// the functions themselves, against MPFR's IEEE conventions.
#include <gtest/gtest.h>

#include "scene/extended_math.h"
#include "tests/scene/format_values.h"
#include "tests/scene/mpfr_reference.h"

namespace selvane::test {
namespace {

const Real Inf = Infinity();
const Real NaNValue = QuietNaN();
const Real Tiny = SmallestSubnormal();
const Real Huge = Largest();
const Real Zero = 0, One = 1;

TEST(ExtendedMathConventions, Atan2OfEverySignZeroAndInfinityCombination) {
  WidenMpfrRange();
  const Real values[] = {Zero, -Zero, One, -One, Real(3.5), Real(-2.25), Inf, -Inf, Tiny, -Tiny, Huge, -Huge, NaNValue};
  for (Real y : values) {
    for (Real x : values) {
      const Real want = ReferenceAtan2(y, x);
      EXPECT_TRUE(SameBits(Atan2(y, x), want)) << "atan2(" << Describe(y) << ", " << Describe(x) << ")";
      for (int level = 0; level < ExtendedMathLevelCount; ++level) {
        const TMathLevel r = Atan2AtLevel(y, x, level);
        EXPECT_TRUE(r.Decided && SameBits(r.Value, want)) << "level " << level << " atan2(" << Describe(y) << ", " << Describe(x) << ")";
      }
    }
  }
}

TEST(ExtendedMathConventions, ExactAndNonFiniteCases) {
  WidenMpfrRange();
  // cos and sin: zeros keep their sign in sin; infinities and NaN give NaN.
  for (const Real x : {Zero, -Zero, Inf, -Inf, NaNValue, Tiny, -Tiny, Huge, -Huge}) {
    EXPECT_TRUE(SameBits(Cos(x), ReferenceCos(x))) << Describe(x);
    EXPECT_TRUE(SameBits(Sin(x), ReferenceSin(x))) << Describe(x);
  }
  // acos: the ends and the middle exactly, NaN outside [-1, 1].
  const Real justOver = One + Real(0x1p-63);
  for (const Real x : {One, -One, Zero, -Zero, Inf, -Inf, NaNValue, justOver, -justOver, Real(2), Huge, Tiny}) {
    const Real want = ReferenceAcos(x);
    EXPECT_TRUE(SameBits(Acos(x), want)) << Describe(x);
    for (int level = 0; level < ExtendedMathLevelCount; ++level) {
      const TMathLevel r = AcosAtLevel(x, level);
      EXPECT_TRUE(r.Decided && SameBits(r.Value, want)) << "level " << level << " acos " << Describe(x);
    }
  }
  EXPECT_TRUE(SameBits(Acos(-One), Pi));
}

}  // namespace
}  // namespace selvane::test
