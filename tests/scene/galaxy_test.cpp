/*
 * Checks the prepared scene's orientation, the per-row disc and core spans from DiscRowAt, what
 * ShadeArmSpan writes and where, and that DrawGalaxy leaves every grid cell black, the core colour
 * or a ramp level. SquaredRadius recomputes the shader's integer disc point, so span cells can be
 * checked against the radii 576 and 6400 that bound the core and the rim. Each test starts from
 * its own PreparedScene, so nothing written to WorkGrid carries between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "tests/support/literal_frame.h"
#include "tests/scene/scene_fixture.h"

namespace selvane {
namespace {

// Integer division truncates each channel: level 5 gives 5*255/24 = 53 for red and green and
// 5*224/24 = 46 for blue; level 24 gives 255, 255, 224.
constexpr TColor Ramp(int level) { return RGB(level * 255 / 24, level * 255 / 24, level * 224 / 24); }

// The integer disc point of a cell, as the shader forms it.
int SquaredRadius(const TScene& s, int y, int x) {
  const Real c = s.AxisCos, sn = s.AxisSin, k = s.TiltCos;
  const int u = RoundEven(x * c - y * sn);
  // The row coordinate is divided by the tilt cosine before rounding, so v grows about threefold
  // against u for the show tilt.
  const int v = RoundEven((x * sn + y * c) / k);
  return u * u + v * v;
}

TEST(Orientation, ValuesAreTheNearestDoubles) {
  auto scene = PreparedScene();
  // The doubles nearest cos 70°, cos 30° and sin 30°; any other bits would move every span and
  // count below.
  EXPECT_EQ(scene->TiltCos, 0.3420201433256687);
  EXPECT_EQ(scene->AxisCos, 0.8660254037844386);
  EXPECT_EQ(scene->AxisSin, 0.5);
}

TEST(DiscRow, KnownRows) {
  struct Case {
    int Row;
    bool Disc, Core;
    int DiscFirst, DiscLast, CoreFirst, CoreLast;
  };
  // Rows ±46 are the outermost the disc meets and ±13 the outermost with a core; each row mirrors
  // the opposite row negated. Spans of rows that miss stay 0 and are not compared.
  const Case cases[] = {
      {0, true, true, -48, 48, -15, 15},     {-46, true, false, 45, 59, 0, 0},
      {46, true, false, -59, -45, 0, 0},     {-13, true, true, -31, 60, 9, 20},
      {13, true, true, -60, 31, -20, -9},    {-14, true, false, -30, 61, 0, 0},
      {14, true, false, -61, 30, 0, 0},      {-47, false, false, 0, 0, 0, 0},
      {47, false, false, 0, 0, 0, 0},        {-200, false, false, 0, 0, 0, 0},
  };
  auto scene = PreparedScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    const TDiscRow row = DiscRowAt(scene->AxisCos, scene->AxisSin, scene->TiltCos, c.Row);
    ASSERT_EQ(row.MeetsDisc, c.Disc);
    ASSERT_EQ(row.MeetsCore, c.Core);
    if (c.Disc) {
      EXPECT_EQ(row.DiscFirst, c.DiscFirst);
      EXPECT_EQ(row.DiscLast, c.DiscLast);
    }
    if (c.Core) {
      EXPECT_EQ(row.CoreFirst, c.CoreFirst);
      EXPECT_EQ(row.CoreLast, c.CoreLast);
    }
  }
}

TEST(DiscRow, WholeDiscFigures) {
  auto scene = PreparedScene();
  // outsideInSpan counts non-core span cells beyond the rim and wideCore counts core cells beyond
  // 576, so spans reach past the circles they stand for.
  int rows = 0, spanCells = 0, coreCells = 0, outsideInSpan = 0, wideCore = 0;
  for (int y = GridMin; y <= GridMax; ++y) {
    const TDiscRow row = DiscRowAt(scene->AxisCos, scene->AxisSin, scene->TiltCos, y);
    const TDiscRow mirror = DiscRowAt(scene->AxisCos, scene->AxisSin, scene->TiltCos, -y);
    EXPECT_EQ(row.MeetsDisc, mirror.MeetsDisc);
    EXPECT_EQ(row.MeetsCore, mirror.MeetsCore);
    if (!row.MeetsDisc) continue;
    EXPECT_EQ(row.DiscFirst, -mirror.DiscLast);
    ++rows;
    spanCells += row.DiscLast - row.DiscFirst + 1;
    for (int x = row.DiscFirst; x <= row.DiscLast; ++x) {
      const bool inCore = row.MeetsCore && x >= row.CoreFirst && x <= row.CoreLast;
      const int q = SquaredRadius(*scene, y, x);
      outsideInSpan += !inCore && q > 6400;
      wideCore += inCore && q > 576;
    }
    if (row.MeetsCore) {
      EXPECT_EQ(row.CoreFirst, -mirror.CoreLast);
      EXPECT_LT(row.DiscFirst, row.CoreFirst);
      EXPECT_LT(row.CoreLast, row.DiscLast);
      coreCells += row.CoreLast - row.CoreFirst + 1;
    }
  }
  EXPECT_EQ(rows, 93);
  EXPECT_EQ(spanCells, 7063);
  EXPECT_EQ(coreCells, 671);
  // These 190 span cells lie past the rim and must still be written black by the shader.
  EXPECT_EQ(outsideInSpan, 190);
  EXPECT_EQ(wideCore, 58);
}

TEST(ShadeArmSpan, CellsAtChosenPlaces) {
  auto scene = PreparedScene();
  scene->Phase = 0;
  // Column 0 of an odd row: -y/2 lies halfway, and the tie goes to even.
  scene->ShadeArmSpan(21, 0, 0);
  scene->ShadeArmSpan(25, 0, 0);
  // Rows 21 and 25 fall at radii 2909 and 4113, taking levels 5 and 4 at phase 0.
  EXPECT_EQ(scene->WorkGrid(21, 0), Ramp(5));
  EXPECT_EQ(scene->WorkGrid(25, 0), Ramp(4));
  EXPECT_EQ(SquaredRadius(*scene, 21, 0), 2909);
  EXPECT_EQ(SquaredRadius(*scene, 25, 0), 4113);

  // The centre and a cell exactly on the core's edge both take the top level.
  scene->ShadeArmSpan(0, 0, 0);
  EXPECT_EQ(scene->WorkGrid(0, 0), CoreColor);
  int edgeCells = 0, rimCells = 0;
  for (int y = -60; y <= 60; ++y) {
    for (int x = -90; x <= 90; ++x) {
      const int q = SquaredRadius(*scene, y, x);
      // Only cells exactly on a boundary are shaded: radius 576 still takes CoreColor, 6400 is
      // already black, so the core edge is inclusive and the rim exclusive.
      if (q != 576 && q != 6400) continue;
      scene->ShadeArmSpan(y, x, x);
      EXPECT_EQ(scene->WorkGrid(y, x), q == 576 ? CoreColor : 0) << y << "," << x;
      (q == 576 ? edgeCells : rimCells)++;
    }
  }
  EXPECT_GT(edgeCells, 0);
  EXPECT_GT(rimCells, 0);
}

TEST(ShadeArmSpan, WritesExactlyItsSpan) {
  auto scene = PreparedScene();
  const TColor marker = 0x00123456;
  for (auto& row : scene->WorkGrid.Cells)
    for (TColor& cell : row) cell = marker;
  // A first column past the last writes nothing.
  scene->ShadeArmSpan(5, 10, 9);  // empty
  scene->ShadeArmSpan(5, 30, 30);
  scene->ShadeArmSpan(-3, -70, 70);  // runs past the disc on both sides
  for (int y = GridMin; y <= GridMax; ++y) {
    for (int x = GridMin; x <= GridMax; ++x) {
      const bool written = (y == 5 && x == 30) || (y == -3 && x >= -70 && x <= 70);
      EXPECT_EQ(scene->WorkGrid(y, x) != marker, written) << y << "," << x;
    }
  }
  // Span ends beyond the disc are written as 0 rather than left untouched.
  EXPECT_EQ(scene->WorkGrid(-3, -70), 0);  // outside the disc
  EXPECT_EQ(scene->WorkGrid(-3, 70), 0);
}

TEST(DrawGalaxy, EveryCellIsBlackCoreOrRamp) {
  auto scene = PreparedScene();
  std::set<TColor> ramp;
  for (int level = 0; level <= 24; ++level) ramp.insert(Ramp(level));
  // The last phase stays just below one turn.
  for (double phase : {0.0, 0.25, 0.5, 0.999999}) {
    for (auto& row : scene->WorkGrid.Cells)
      for (TColor& cell : row) cell = StaleColor;  // a cell left unwritten would show
    scene->Phase = phase;
    // Every cell must be overwritten, since StaleColor is not in the ramp set; rows beyond ±46
    // must come out black.
    scene->DrawGalaxy();
    for (int y = GridMin; y <= GridMax; ++y) {
      for (int x = GridMin; x <= GridMax; ++x) {
        ASSERT_TRUE(ramp.count(scene->WorkGrid(y, x))) << y << "," << x;
        if (y < -46 || y > 46) {
          ASSERT_EQ(scene->WorkGrid(y, x), 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace selvane
