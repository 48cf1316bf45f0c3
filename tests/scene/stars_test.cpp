/*
 * Checks the star table of a prepared scene in four ways: chosen rows against known values, sums
 * and bounds over every star, two scenes giving identical bytes, and single draws forced to their
 * extremes. The random draw is also tested on its own: from a zeroed scene each draw steps the
 * state (1, then 134775814, and so on) and returns that state times 2^-32. StateBefore inverts one
 * step, so a test can seed a scene so that a chosen draw of the first star takes a chosen value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/scene/scene_fixture.h"

namespace selvane {
namespace {

struct StarRow {
  int Index, Range, X, Y, Z;
  TColor Color;
};

TEST(StarTable, MatchesTheKnownTable) {
  auto scene = PreparedScene();
  const StarRow known[] = {
      {1, 115, 16, -13, 31, RGB(255, 192, 192)},
      {2, 16280, -2202, -831, 6929, RGB(233, 233, 255)},
      {3, 53605, -9207, 7308, 3201, RGB(255, 202, 202)},
      {4, 385929, -20391, 42400, 126555, RGB(255, 229, 229)},
      {5, 300828, 26230, -23267, 48922, RGB(229, 229, 255)},
      {916, 100, 7, -3, 0, -1},
      {2000, 189813, -21694, -17417, 24521, RGB(255, 195, 195)},
  };
  for (const StarRow& row : known) {
    const TStar& star = scene->Stars[row.Index];
    SCOPED_TRACE(row.Index);
    EXPECT_EQ(star.Range, row.Range);
    EXPECT_EQ(star.X, row.X);
    EXPECT_EQ(star.Y, row.Y);
    EXPECT_EQ(star.Z, row.Z);
    // A colour of -1 marks a row whose colour is not compared, as for star 916.
    if (row.Color >= 0) {
      EXPECT_EQ(star.Color, row.Color);
    }
  }
  // The state left once every star has been drawn, which also checks how many draws were made.
  EXPECT_EQ(scene->RandomState, 554857712u);
}

TEST(StarTable, WholeTableFigures) {
  auto scene = PreparedScene();
  long long sumX = 0, sumY = 0, sumZ = 0, sumRange = 0;
  int smallest = 0, largest = 0, atDepthZero = 0;
  for (int i = 1; i <= StarCount; ++i) {
    const TStar& star = scene->Stars[i];
    sumX += star.X;
    sumY += star.Y;
    sumZ += star.Z;
    sumRange += star.Range;
    smallest += star.Range == 100;
    largest = std::max(largest, star.Range);
    atDepthZero += star.Z == 0;
    // What star motion relies on.
    EXPECT_LT(5 * std::abs(star.X), star.Range);
    EXPECT_LT(5 * std::abs(star.Y), star.Range);
    EXPECT_GE(star.Z, 0);
    EXPECT_LT(star.Z, star.Range);
    EXPECT_GE(std::min({RedOf(star.Color), GreenOf(star.Color), BlueOf(star.Color)}), 191);
    // No bit above the blue byte is set, so every colour is non-negative.
    EXPECT_EQ(star.Color >> 24, 0);
  }
  EXPECT_EQ(sumX, -765442);
  EXPECT_EQ(sumY, -2079994);
  EXPECT_EQ(sumZ, 120181715);
  EXPECT_EQ(sumRange, 250393838);
  EXPECT_EQ(smallest, 25);
  EXPECT_EQ(largest, 499466);
  EXPECT_EQ(atDepthZero, 1);
}

TEST(StarTable, TwoScenesMakeTheSameTable) {
  auto a = PreparedScene(), b = PreparedScene();
  EXPECT_EQ(0, std::memcmp(a->Stars, b->Stars, sizeof a->Stars));
}

TEST(RandomDraw, FirstDrawsOfARun) {
  TScene scene{};
  const std::uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u, 1172187917u};
  for (std::uint32_t state : states) {
    EXPECT_EQ(scene.RandomDraw(), state * 0x1p-32);
    EXPECT_EQ(scene.RandomState, state);
  }
}

// The generator state whose next draw returns the given state: the LCG run
// backwards, through the multiplier's inverse modulo 2^32.
std::uint32_t StateBefore(std::uint32_t next) {
  std::uint32_t inverse = 1;
  // Starting from 1, which is right in the lowest bit because the multiplier is odd, each step
  // doubles the number of right low bits: 2, 4, 8, 16, then 32.
  for (int i = 0; i < 5; ++i) inverse *= 2 - 134775813u * inverse;  // Newton's step
  return (next - 1u) * inverse;
}

TEST(StarTable, ExtremeDrawsForOneStar) {
  struct Case {
    const char* What;
    int DrawIndex;  // 1 to 5, which of the star's draws is forced
    std::uint32_t Draw;
    int Range;      // expected, or 0 for "not checked"
    TColor Color;   // expected, or -1
  };
  const Case cases[] = {
      {"hue draw 0.5 goes to the even index 64", 1, 0x80000000u, 0, RGB(254, 254, 255)},
      {"largest hue draw gives index 127", 1, 0xFFFFFFFFu, 0, RGB(191, 191, 255)},
      {"largest range draw", 2, 0xFFFFFFFFu, 499999, -1},
      {"range draw below 0.0126", 2, 54000000u, 100, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TScene scene{};
    std::uint32_t state = c.Draw;
    // Stepping back DrawIndex times from Draw gives the seed whose DrawIndex-th draw returns Draw;
    // for index 2 that is two steps back.
    for (int k = c.DrawIndex; k > 0; --k) state = StateBefore(state);
    scene.RandomState = state;
    scene.InitStars();
    if (c.Range) {
      EXPECT_EQ(scene.Stars[1].Range, c.Range);
    }
    if (c.Color >= 0) {
      EXPECT_EQ(scene.Stars[1].Color, c.Color);
    }
  }
}

}  // namespace
}  // namespace selvane
