// The frame step's picture: the disc and the stars of this frame in WorkGrid,
// made by changing only the cells that can differ from the previous frame's.
#include <cstring>

#include "scene/arm_shade.h"
#include "scene/frame_cache.h"
#include "scene/star_motion.h"

namespace selvane {

namespace {

// Bare disc colour of a cell: 0 outside the disc (negative index), CoreColor in the core,
// otherwise the ramp colour of the cached arm level, so ArmLevels must already hold the phase
// being drawn.
TColor DiscColorAt(const TFrameCache& cache, int row, int col) {
  const int cell = cache.Thresholds.IndexOf(row, col);
  if (cell < 0) return 0;
  if (cache.Thresholds.InCore(cell)) return CoreColor;
  return RampColor(cache.ArmLevels[cell]);
}

// Moves every star by the step and blends it in, recording what it lights.
void PlotStars(TScene& scene, TFrameCache& cache, std::int32_t step, TChangedCells* changed) {
  const TArmThresholds& thresholds = cache.Thresholds;
  // StarPlots restarts at zero, so it lists only the cells this frame's stars light; ComposeStars
  // restores exactly those next frame.
  cache.StarPlotCount = 0;
  for (int i = 1; i <= StarCount; ++i) {
    TStar& star = scene.Stars[i];
    const std::int32_t d = DepthAfter(star, step);
    ForEachStarCell(star, d, [&](int row, int col) {
      TColor& work = scene.WorkGrid(row, col);
      // BrighterOf keeps the brightest of overlapping stars and the disc beneath; StarLight keeps
      // the stars' share so a later disc change can leave a star on top.
      work = BrighterOf(work, star.Color);
      const int cell = thresholds.IndexOf(row, col);
      if (cell >= 0) cache.StarLight[cell] = BrighterOf(cache.StarLight[cell], star.Color);
      cache.StarPlots[cache.StarPlotCount++] = {static_cast<std::int16_t>(row), static_cast<std::int16_t>(col)};
      if (changed) changed->Mark(row, col);
    });
    // The new depth is stored only after plotting, which is handed d directly.
    star.Z = d;
  }
}

// Arm levels for the current phase are filled first because DiscColorAt reads them.
void ComposeWhole(TScene& scene, TFrameCache& cache, std::int32_t step) {
  const TArmThresholds& thresholds = cache.Thresholds;
  for (int i = 0; i < thresholds.CellCount; ++i)
    cache.ArmLevels[i] = static_cast<std::uint8_t>(thresholds.LevelAt(i, scene.Phase));
  cache.ComposedPhase = scene.Phase;
  for (int y = GridMin; y <= GridMax; ++y) {
    TColor* cells = scene.WorkGrid.Row(y);
    if (!thresholds.Rows[y - GridMin].MeetsDisc) {
      // Rows that miss the disc are all 0, the same value DiscColorAt gives outside it.
      std::memset(cells, 0, GridSize * sizeof(TColor));
      continue;
    }
    for (int x = GridMin; x <= GridMax; ++x) cells[x - GridMin] = DiscColorAt(cache, y, x);
  }
  // StarLight is cleared before plotting so it holds this frame's stars only.
  std::memset(cache.StarLight, 0, sizeof cache.StarLight);
  PlotStars(scene, cache, step, nullptr);
  cache.Known = true;
}

}  // namespace

void TFrameCache::Prepare(const TScene& scene) {
  Thresholds.Build(scene.TiltCos, scene.AxisCos, scene.AxisSin);
  Known = false;
}

TComposed ComposeFrame(TScene& scene, TFrameCache& cache, std::int32_t step, TChangedCells& changed) {
  if (!cache.Thresholds.ServesOrientation(scene.TiltCos, scene.AxisCos, scene.AxisSin) ||
      !TArmThresholds::ServesPhase(scene.Phase)) {
    // Nothing the thresholds can decide: the scene's own operations, in full.
    scene.DrawGalaxy();
    scene.MoveStarsBy(step);
    // Known is cleared so that the next frame the thresholds serve is composed whole.
    cache.Known = false;
    return TComposed::Whole;
  }
  // After Prepare or a fallback there is no composed picture to change.
  if (!cache.Known) {
    ComposeWhole(scene, cache, step);
    return TComposed::Whole;
  }
  // The disc goes first: ComposeStars restores old star cells from ArmLevels, which must already
  // match the new phase.
  ComposeDisc(scene, cache, changed);
  ComposeStars(scene, cache, step, changed);
  return TComposed::Changes;
}

void ComposeDisc(TScene& scene, TFrameCache& cache, TChangedCells& changed) {
  // Same phase means no arm level can change.
  if (scene.Phase == cache.ComposedPhase) return;
  if (!cache.Thresholds.CrossingsSorted) cache.Thresholds.SortCrossings();
  const TArmThresholds& thresholds = cache.Thresholds;
  auto recheck = [&](int cell) {
    const auto level = static_cast<std::uint8_t>(thresholds.LevelAt(cell, scene.Phase));
    // An unchanged level means an unchanged colour.
    if (level == cache.ArmLevels[cell]) return;
    cache.ArmLevels[cell] = level;
    const int row = thresholds.Cells[cell].Row, col = thresholds.Cells[cell].Col;
    TColor& work = scene.WorkGrid(row, col);
    const TColor color = BrighterOf(RampColor(level), cache.StarLight[cell]);
    if (color == work) return;  // a star over it outshines both shades
    work = color;
    changed.Mark(row, col);
  };
  // If VisitCrossed cannot list the crossed cells, every non-core cell is rechecked; core cells
  // always show CoreColor.
  if (!thresholds.VisitCrossed(cache.ComposedPhase, scene.Phase, recheck)) {
    for (int cell = 0; cell < thresholds.CellCount; ++cell)
      if (!thresholds.InCore(cell)) recheck(cell);
  }
  cache.ComposedPhase = scene.Phase;
}

void ComposeStars(TScene& scene, TFrameCache& cache, std::int32_t step, TChangedCells& changed) {
  // Standing stars light the same cells again.
  if (step == 0) return;
  // Each cell lit last frame is reset to its bare disc colour and its StarLight cleared, then the
  // stars are replotted over it.
  for (int k = 0; k < cache.StarPlotCount; ++k) {
    const int row = cache.StarPlots[k].Row, col = cache.StarPlots[k].Col;
    const int cell = cache.Thresholds.IndexOf(row, col);
    if (cell >= 0) cache.StarLight[cell] = 0;
    scene.WorkGrid(row, col) = DiscColorAt(cache, row, col);
    changed.Mark(row, col);
  }
  PlotStars(scene, cache, step, &changed);
}

}  // namespace selvane
