/*
 * Tests that PresentFrame compares the work grid with the shown grid (the mirror) and paints only
 * what differs, one brush call and one fill per run. The fill's pixel coordinates are the cell's
 * column and row plus 200. A run starts at a changed cell and takes in the following cells of the
 * same work colour, changed or not. After each frame the mirror must equal the work grid.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "present/presenter.h"
#include "scene/scene.h"
#include "tests/support/recording_canvas.h"

namespace selvane {
namespace {

constexpr TColor White = RGB(255, 255, 255);

// A window that shows black everywhere, with the mirror up to date.
struct PresenterTest : ::testing::Test {
  // A fresh scene's two grids start equal, so the window is taken to show black, as the fixture's
  // comment says.
  std::unique_ptr<TScene> Scene = std::make_unique<TScene>();
  std::unique_ptr<TMirrorRecord> Record = std::make_unique<TMirrorRecord>();
  TRecordingCanvas Canvas;

  // Returns only this frame's calls and checks that presenting left the mirror a copy of the work
  // grid.
  std::vector<TCanvasCall> Present() {
    Canvas.Calls.clear();
    PresentFrame(Scene->WorkGrid, Scene->ShownGrid, Canvas);
    EXPECT_EQ(0, std::memcmp(Scene->ShownGrid.Cells, Scene->WorkGrid.Cells, sizeof Scene->ShownGrid.Cells));
    return Canvas.Calls;
  }
};

TEST_F(PresenterTest, AnUnchangedFrameCostsNoCanvasCall) {
  EXPECT_TRUE(Present().empty());
  Scene->WorkGrid(7, 7) = White;
  Present();
  EXPECT_TRUE(Present().empty());
}

TEST_F(PresenterTest, AfterAPaintEveryRowIsRepaintedTopToBottom) {
  MarkShownStale(Scene->ShownGrid, *Record);
  MarkShownStale(Scene->ShownGrid, *Record);  // twice is the same as once
  const auto calls = Present();
  // The stale mirror differs from every black cell, so each of the 401 rows is one black run
  // across the full width.
  ASSERT_EQ(calls.size(), 2u * 401);
  for (int top = 0; top <= 400; ++top) {
    EXPECT_EQ(calls[2 * top], BrushCall(0));
    EXPECT_EQ(calls[2 * top + 1], FillCall(0, top, 401, top + 1));
  }
}

TEST_F(PresenterTest, RunsWithinARow) {
  struct Case {
    const char* What;
    TColor Col1Shown;                    // what column 1 of row 0 shows before
    std::vector<std::pair<int, TColor>> Work;  // row 0 cells of the new frame
    std::vector<TCanvasCall> Expected;
  };
  // In the second case, columns 0 to 2 are white, with column 1 already shown white, so one fill
  // covers pixels 200 to 203.
  const Case cases[] = {
      {"one cell turns white", 0, {{0, White}}, {BrushCall(White), FillCall(200, 200, 201, 201)}},
      {"two cells of one colour with the cell between them already white", White,
       {{0, White}, {1, White}, {2, White}}, {BrushCall(White), FillCall(200, 200, 203, 201)}},
      {"two cells of one colour with a black cell between them", 0, {{0, White}, {2, White}},
       {BrushCall(White), FillCall(200, 200, 201, 201), BrushCall(White), FillCall(202, 200, 203, 201)}},
      {"a run starting in column 200 lies outside the client area", 0, {{200, White}},
       {BrushCall(White), FillCall(400, 200, 401, 201)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case starts from a new scene, so an earlier case leaves no cells behind.
    Scene = std::make_unique<TScene>();
    Scene->WorkGrid(0, 1) = Scene->ShownGrid(0, 1) = c.Col1Shown;
    for (auto [col, color] : c.Work) Scene->WorkGrid(0, col) = color;
    EXPECT_EQ(Present(), c.Expected);
  }
}

TEST_F(PresenterTest, ACellTurningBackTakesInTheBlackToItsRight) {
  Scene->WorkGrid(0, 0) = White;
  Present();
  Scene->WorkGrid(0, 0) = 0;
  // Column 0 changes back to black, and the run goes on through the unchanged black cells to the
  // row's end at pixel 401.
  EXPECT_EQ(Present(), (std::vector{BrushCall(0), FillCall(200, 200, 401, 201)}));
}

TEST_F(PresenterTest, RowTwoHundredIsPaintedBelowTheClientArea) {
  // Row 200, column -200 maps to pixel (0, 400).
  Scene->WorkGrid(200, -200) = White;
  Scene->WorkGrid(200, -199) = RGB(1, 2, 3);
  EXPECT_EQ(Present(), (std::vector{BrushCall(White), FillCall(0, 400, 1, 401), BrushCall(RGB(1, 2, 3)),
                                    FillCall(1, 400, 2, 401)}));
}

TEST_F(PresenterTest, PaintTouchesOnlyTheMirror) {
  Scene->WorkGrid(3, 3) = White;
  MarkShownStale(Scene->ShownGrid, *Record);
  for (const auto& row : Scene->ShownGrid.Cells)
    for (TColor cell : row) ASSERT_EQ(cell, StaleColor);
  EXPECT_EQ(Scene->WorkGrid(3, 3), White);
}

}  // namespace
}  // namespace selvane
