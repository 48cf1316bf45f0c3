// Each working precision on its own over arguments of every size: wherever a
// level's error bound claims to decide the rounding, its result must be the
// correctly rounded one. This is what keeps each level's bound honest, the
// wide ones included, which the functions themselves reach only rarely.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "scene/extended_math.h"
#include "tests/scene/format_values.h"
#include "tests/scene/mpfr_reference.h"

namespace selvane::test {
namespace {

struct TTally {
  int Wrong = 0;
  int Decided[ExtendedMathLevelCount] = {};
};

void Check(TTally& tally, int level, const TMathLevel& r, Real want) {
  if (!r.Decided) return;
  ++tally.Decided[level];
  if (!SameBits(r.Value, want)) ++tally.Wrong;
}

// Arguments of every exponent, half of them of ordinary size.
TEST(ExtendedMathLevels, EveryDecidedResultIsCorrectlyRounded) {
  WidenMpfrRange();
  std::mt19937_64 random(20240611);
  constexpr int Count = 3000;
  TTally cos, sin, atan2, acos;
  for (int i = 0; i < Count; ++i) {
    const bool ordinary = i % 2 == 0;
    const int e = ordinary ? static_cast<int>(random() % 80) - 40 : static_cast<int>(random() % 32760) - 16380;
    const Real x = FromBits(random() | TopBit, e, random() & 1);
    const Real wantCos = ReferenceCos(x), wantSin = ReferenceSin(x);
    ASSERT_TRUE(SameBits(Cos(x), wantCos)) << Describe(x);
    ASSERT_TRUE(SameBits(Sin(x), wantSin)) << Describe(x);
    const Real y = FromBits(random() | TopBit, ordinary ? static_cast<int>(random() % 200) - 100 : e, random() & 1);
    const Real z = FromBits(random() | TopBit, static_cast<int>(random() % 200) - 100, random() & 1);
    const Real wantAtan2 = ReferenceAtan2(y, z);
    ASSERT_TRUE(SameBits(Atan2(y, z), wantAtan2)) << Describe(y) << ", " << Describe(z);
    const Real w = i % 3 == 0 ? (1 - FromBits(random() | TopBit, -static_cast<int>(random() % 64) - 1, false)) * ((random() & 1) ? 1 : -1)
                              : FromBits(random() | TopBit, -static_cast<int>(random() % 200) - 1, random() & 1);
    const Real wantAcos = ReferenceAcos(w);
    ASSERT_TRUE(SameBits(Acos(w), wantAcos)) << Describe(w);
    for (int level = 0; level < ExtendedMathLevelCount; ++level) {
      Check(cos, level, CosAtLevel(x, level), wantCos);
      Check(sin, level, SinAtLevel(x, level), wantSin);
      Check(atan2, level, Atan2AtLevel(y, z, level), wantAtan2);
      Check(acos, level, AcosAtLevel(w, level), wantAcos);
    }
  }
  for (const TTally* t : {&cos, &sin, &atan2, &acos}) {
    EXPECT_EQ(t->Wrong, 0);
    // Random arguments are all easy: every level decides them all.
    for (int level = 0; level < ExtendedMathLevelCount; ++level) EXPECT_EQ(t->Decided[level], Count) << level;
  }
}

// cos x for x just above 2^-32 lies within about j 2^-127 of the midpoint
// 1 - 2^-65: too close for the quick level's bound, so the wider ones decide.
TEST(ExtendedMathLevels, ArgumentsTheQuickLevelLeavesOpenAreDecidedByAWiderOne) {
  for (std::uint64_t j = 0; j < 200; ++j) {
    const Real x = FromBits(j | TopBit, -32, j % 2 == 1);
    EXPECT_FALSE(CosAtLevel(x, 0).Decided) << j;
    EXPECT_TRUE(CosAtLevel(x, 1).Decided) << j;
    EXPECT_TRUE(SameBits(Cos(x), ReferenceCos(x))) << j;
  }
}

}  // namespace
}  // namespace selvane::test
