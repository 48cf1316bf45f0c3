/*
 * Tests the star field's motion step: how elapsed milliseconds round to a depth step, how depth
 * wraps, which stars land in the 400 by 400 view, and how a plotted star blends into the grid.
 * Each case builds a scene, sets its clock pair and calls MoveStars once, then reads back star
 * depths or grid cells, indexed as (row, column) from the centre.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/scene/scene_fixture.h"

namespace selvane {
namespace {

// A scene whose only visible star is the one given; the others are parked
// far out of view so they never reach the grid.
std::unique_ptr<TScene> OneStarScene(const TStar& star) {
  auto scene = std::make_unique<TScene>();
  // Stars are numbered from 1. The others sit at x 400000, depth 1000, which projects to column
  // 400000, far outside the ±200 view.
  for (int i = 2; i <= StarCount; ++i) scene->Stars[i] = {400000, 0, 1000, 1000, RGB(255, 255, 255)};
  scene->Stars[1] = star;
  return scene;
}

void MoveBy(TScene& scene, std::int32_t elapsedMs) {
  scene.LastTime = 1000;
  // The sum is formed unsigned so that an elapsed time near INT32_MAX wraps modulo 2^32 instead of
  // overflowing a signed int; an elapsed time of -1000 gives NowTime 0.
  scene.NowTime = static_cast<std::int32_t>(1000u + static_cast<std::uint32_t>(elapsedMs));
  scene.MoveStars();
}

// Blending keeps the brighter of each channel, so the cell is at least as
// bright as the star in every channel.
bool Covers(TColor cell, TColor star) {
  return RedOf(cell) >= RedOf(star) && GreenOf(cell) >= GreenOf(star) && BlueOf(cell) >= BlueOf(star);
}

int LitCells(const TScene& scene) {
  int lit = 0;
  for (const auto& row : scene.WorkGrid.Cells)
    for (TColor cell : row) lit += cell != 0;
  return lit;
}

TEST(StarStep, RoundsToTheNearestUnitHalvesToEven) {
  // Steps are hundredths of dt rounded to nearest, ties to even: 150 is 1.5, which gives 2, and
  // 250 is 2.5, which also gives 2.
  const std::pair<int, int> table[] = {{0, 0},   {50, 0},   {51, 1},    {149, 1},  {150, 2},
                                       {250, 2}, {251, 3},  {349, 3},   {350, 4},  {450, 4},
                                       {-51, -1}, {-150, -2}, {2147483647, 21474836}};
  for (auto [dt, step] : table) EXPECT_EQ(StarStep(dt), step) << dt;
}

TEST(MoveStars, FirstFrameOfTheTable) {
  auto scene = PreparedScene();
  MoveBy(*scene, 0);
  int drawn = 0, blocks = 0;
  for (int i = 1; i <= StarCount; ++i) {
    const TStar& s = scene->Stars[i];
    ASSERT_GE(s.Z, 1);
    // A star projects to x·1000/z, y·1000/z. It is drawn only when both lie strictly within ±200,
    // and as a 2 by 2 block when its depth is at most 80.
    const int px = s.X * 1000 / s.Z, py = s.Y * 1000 / s.Z;
    if (std::abs(px) < 200 && std::abs(py) < 200) {
      ++drawn;
      blocks += s.Z <= 80;
      EXPECT_TRUE(Covers(scene->WorkGrid(py, px), s.Color)) << i;
    }
  }
  EXPECT_EQ(drawn, 647);
  EXPECT_EQ(blocks, 10);
  EXPECT_EQ(scene->WorkGrid(-109, 193), scene->Stars[7].Color);  // star 7
  EXPECT_EQ(scene->Stars[916].Z, 100);                           // wrapped from depth 0
  EXPECT_NE(scene->WorkGrid(-30, 70), 0);                        // star 916
  for (auto [row, col] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})  // star 1194, a near block
    EXPECT_TRUE(Covers(scene->WorkGrid(row, col), scene->Stars[1194].Color));
}

TEST(MoveStars, WrapAndDepth) {
  struct Case {
    const char* What;
    int Z, Range, Elapsed, Depth;
  };
  // Depth becomes Z minus the step, brought into 1..Range by adding Range: 3 − 250 = −247, and
  // −247 + 300 = 53; 10 − 10 = 0 wraps to 100; a step of −10 moves 50 to 60.
  const Case cases[] = {
      {"reaching exactly 0 becomes the range", 10, 100, 1000, 100},
      {"a long step wraps several times", 3, 100, 25000, 53},
      {"a pause of 24 days wraps in one go", 3, 100, 2147483647, 67},
      {"a clock going back moves the star away", 50, 100, -1000, 60},
      {"a star at depth 0 wraps even with step 0", 0, 100, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto scene = OneStarScene({0, 0, c.Z, c.Range, RGB(255, 255, 255)});
    MoveBy(*scene, c.Elapsed);
    EXPECT_EQ(scene->Stars[1].Z, c.Depth);
  }
}

TEST(MoveStars, ViewEdgesAndNearBlocks) {
  struct Case {
    const char* What;
    int X, Y, Z, Lit;
  };
  const Case cases[] = {
      {"column 199 is drawn", 199, 0, 1000, 1},
      {"column -199 is drawn", -199, 0, 1000, 1},
      {"column 200 is not", 200, 0, 1000, 0},
      {"row -200 is not, whatever the column", 0, -200, 1000, 0},
      {"depth 80 draws a 2 by 2 block", 1, 1, 80, 4},
      {"depth 81 draws one cell", 1, 1, 81, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto scene = OneStarScene({c.X, c.Y, c.Z, 100000, RGB(255, 255, 255)});
    MoveBy(*scene, 0);
    EXPECT_EQ(LitCells(*scene), c.Lit);
    EXPECT_EQ(scene->Stars[1].Z, c.Z);
  }
}

TEST(PlotStar, KeepsTheBrighterOfEachChannel) {
  TScene scene{};
  scene.WorkGrid(3, 4) = RGB(10, 200, 30);
  scene.PlotStar(3, 4, RGB(255, 192, 192));
  EXPECT_EQ(scene.WorkGrid(3, 4), RGB(255, 200, 192));
  scene.PlotStar(3, 4, RGB(255, 192, 192) | StaleColor);  // top bytes are ignored
  EXPECT_EQ(scene.WorkGrid(3, 4), RGB(255, 200, 192));
}

}  // namespace
}  // namespace selvane
