// The frame step's picture: the disc and the stars of this frame in WorkGrid,
// made by changing only the cells that can differ from the previous frame's.
//
// Between frames WorkGrid holds the disc at ComposedPhase, with the stars of
// StarPlots blended over it. A cell's disc colour changes only when its level
// does, which the arm table tells from the phases the frame moves between;
// the stars change only when they move or when the star table was changed.
// Blending keeps the brighter channel, so a cell is its disc colour blended
// with the stars over it, in any order: StarLight keeps that blend for each
// cell of the disc spans, so a cell whose shade changes is put right at once.
#include <cstring>

#include "arm_shade.h"
#include "scene.h"
#include "star_motion.h"

namespace selvane {

TColor TScene::DiscColorAt(int row, int col) const {
  const int cell = Arms.IndexOf(row, col);
  if (cell < 0) return 0;
  if (Arms.InCore(cell)) return CoreColor;
  return RampColor(ArmLevels[cell]);
}

void TScene::ComposeFrame() {
  if (!ArmTableServes()) {  // no table for this orientation or phase
    DrawGalaxy();
    MoveStars();
    return;
  }
  if (!FrameKnown) {
    ComposeWhole();
    return;
  }
  ComposeDisc();
  ComposeStars();
}

void TScene::ComposeWhole() {
  for (int i = 0; i < Arms.CellCount; ++i) ArmLevels[i] = static_cast<std::uint8_t>(Arms.LevelAt(i, Phase));
  ComposedPhase = Phase;
  for (int y = GridMin; y <= GridMax; ++y) {
    TColor* cells = WorkGrid.Row(y);
    const TDiscRow& row = Arms.Rows[y - GridMin];
    if (!row.MeetsDisc) {
      std::memset(cells, 0, GridSize * sizeof(TColor));
      continue;
    }
    for (int x = GridMin; x <= GridMax; ++x) cells[x - GridMin] = DiscColorAt(y, x);
  }
  std::memset(StarLight, 0, sizeof StarLight);
  PlotStars(StarStep(ElapsedMs(NowTime, LastTime)));
  FrameKnown = true;
  MirrorKnown = false;  // every cell may have changed
}

void TScene::ComposeDisc() {
  if (Phase == ComposedPhase) return;
  auto recheck = [&](int cell) {
    const auto level = static_cast<std::uint8_t>(Arms.LevelAt(cell, Phase));
    if (level == ArmLevels[cell]) return;
    ArmLevels[cell] = level;
    const int row = Arms.Cells[cell].Row, col = Arms.Cells[cell].Col;
    TColor& work = WorkGrid(row, col);
    const TColor color = BrighterOf(RampColor(level), StarLight[cell]);
    if (color == work) return;  // a star over it outshines both shades
    work = color;
    Changed.Mark(row, col);
  };
  if (!Arms.VisitCrossed(ComposedPhase, Phase, recheck)) {
    for (int cell = 0; cell < Arms.CellCount; ++cell)
      if (!Arms.InCore(cell)) recheck(cell);
  }
  ComposedPhase = Phase;
}

void TScene::ComposeStars() {
  const std::int32_t step = StarStep(ElapsedMs(NowTime, LastTime));
  // Standing stars over an unchanged table light the same cells again.
  if (step == 0 && std::memcmp(MovedStars, Stars, sizeof Stars) == 0) return;
  for (int k = 0; k < StarPlotCount; ++k) {
    const int row = StarPlots[k].Row, col = StarPlots[k].Col;
    const int cell = Arms.IndexOf(row, col);
    if (cell >= 0) StarLight[cell] = 0;
    WorkGrid(row, col) = DiscColorAt(row, col);
    Changed.Mark(row, col);
  }
  PlotStars(step);
}

void TScene::PlotStars(std::int32_t step) {
  StarPlotCount = 0;
  for (int i = 1; i <= StarCount; ++i) {
    TStar& star = Stars[i];
    const std::int32_t d = DepthAfter(star, step);
    ForEachStarCell(star, d, [&](int row, int col) {
      TColor& work = WorkGrid(row, col);
      work = BrighterOf(work, star.Color);
      const int cell = Arms.IndexOf(row, col);
      if (cell >= 0) StarLight[cell] = BrighterOf(StarLight[cell], star.Color);
      StarPlots[StarPlotCount++] = {static_cast<std::int16_t>(row), static_cast<std::int16_t>(col)};
      Changed.Mark(row, col);
    });
    star.Z = d;
  }
  std::memcpy(MovedStars, Stars, sizeof Stars);
}

}  // namespace selvane
