// The arm table put together round the seeds the build made, against the
// computation it stands for, on the machine the tests run on: a build for
// another machine takes its seeds from the build machine, and this is where a
// difference would show.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/bit_cast.h"
#include "scene/arm_seeds.h"
#include "tests/scene/scene_fixture.h"

namespace selvane {
namespace {

std::uint64_t Bits(double value) { return BitCast<std::uint64_t>(value); }

TEST(ArmSeeds, TheBuildsTablesAreTheComputation) {
  auto computed = PreparedScene();
  auto computedCache = PreparedCache(*computed);
  auto scene = std::make_unique<TScene>();
  auto cache = std::make_unique<TFrameCache>();
  PrepareFromBuild(*scene, *cache);

  EXPECT_EQ(Bits(scene->TiltCos), Bits(computed->TiltCos));
  EXPECT_EQ(Bits(scene->AxisCos), Bits(computed->AxisCos));
  EXPECT_EQ(Bits(scene->AxisSin), Bits(computed->AxisSin));
  EXPECT_EQ(Bits(scene->Phase), Bits(computed->Phase));
  const TArmThresholds &arms = cache->Thresholds, &want = computedCache->Thresholds;
  ASSERT_TRUE(want.Ready);
  EXPECT_TRUE(arms.Ready);
  EXPECT_TRUE(arms.ServesOrientation(computed->TiltCos, computed->AxisCos, computed->AxisSin));
  for (int k = 0; k < GridSize; ++k) {
    const TDiscRow &a = arms.Rows[k], &b = want.Rows[k];
    ASSERT_TRUE(a.MeetsDisc == b.MeetsDisc && a.MeetsCore == b.MeetsCore && a.DiscFirst == b.DiscFirst &&
                a.DiscLast == b.DiscLast && a.CoreFirst == b.CoreFirst && a.CoreLast == b.CoreLast)
        << "row " << k + GridMin;
    ASSERT_EQ(arms.RowBase[k], want.RowBase[k]) << "row " << k + GridMin;
  }
  ASSERT_EQ(arms.CellCount, want.CellCount);
  for (int i = 0; i < want.CellCount; ++i) {
    const TArmThresholds::TCell &a = arms.Cells[i], &b = want.Cells[i];
    bool same = a.Crest == b.Crest && a.LowLevel == b.LowLevel && a.HighLevel == b.HighLevel && a.Row == b.Row &&
                a.Col == b.Col;
    for (int k = 0; k < TArmThresholds::MaxThresholds; ++k) same = same && a.Distances[k] == b.Distances[k];
    ASSERT_TRUE(same) << "cell " << i << " (row " << int{b.Row} << ", column " << int{b.Col} << ")";
  }
  // Sorted when a frame first needs them.
  EXPECT_FALSE(arms.CrossingsSorted);
  cache->Thresholds.SortCrossings();
  ASSERT_TRUE(arms.CrossingsSorted);
  for (int k = 0; k <= TArmThresholds::BucketCount; ++k) ASSERT_EQ(arms.BucketStart[k], want.BucketStart[k]) << k;
  for (int k = 0; k < TArmThresholds::CrossingCapacity; ++k) ASSERT_EQ(arms.Crossings[k], want.Crossings[k]) << k;
  EXPECT_FALSE(cache->Known);
}

// Seeds that do not fit the table they would make are refused, not half used.
TEST(ArmSeeds, SeedsThatDoNotFitLeaveTheTableUnready) {
  const TArmThresholds::TSeeds& built = BuiltArmSeeds;
  std::vector<std::uint16_t> strayKind(built.Kinds, built.Kinds + built.KindCount);
  for (std::uint16_t& kind : strayKind)
    if (kind < built.RadialCount) kind = static_cast<std::uint16_t>(built.RadialCount);
  struct TCase {
    const char* What;
    TArmThresholds::TSeeds Seeds;
  };
  auto with = [&](auto change) {
    TArmThresholds::TSeeds seeds = built;
    change(seeds);
    return seeds;
  };
  const TCase cases[] = {
      {"one cell short", with([](auto& s) { --s.KindCount; })},
      {"a radial that is not there", with([&](auto& s) { s.Kinds = strayKind.data(); })},
      {"one crest short", with([](auto& s) { --s.CrestCount; })},
      {"one crest too many", with([](auto& s) { ++s.CrestCount; })},
      {"distances short", with([](auto& s) { --s.DistanceCount; })},
  };
  auto table = std::make_unique<TArmThresholds>();
  table->Assemble(built);
  ASSERT_TRUE(table->Ready);
  for (const TCase& c : cases) {
    table->Assemble(c.Seeds);
    EXPECT_FALSE(table->Ready) << c.What;
  }
}

}  // namespace
}  // namespace selvane
