// The frame step's own record of the picture in WorkGrid, so that a frame does
// work only where something can have changed: the arm thresholds made at show
// time, each span cell's level at the phase last composed, the light the stars
// put on each span cell, and the cells the stars lit.
//
// Between frames WorkGrid holds the disc at ComposedPhase with the stars of
// StarPlots over it. A cell's disc colour changes only when its level does,
// which the thresholds tell from the phases a frame moves between; the stars
// change only when they move. Blending keeps the brighter channel, so a cell
// is its disc colour blended with the stars over it, in any order: StarLight
// keeps that blend for each span cell, so a cell whose shade changes is put
// right at once.
//
// The record is true as long as WorkGrid, the star table and the orientation
// are changed only by ComposeFrame. Whoever changes them otherwise calls
// Forget, and the next frame is composed whole. The phase may be changed
// freely: each frame compares it with ComposedPhase.
#pragma once

#include <cstdint>

#include "scene/arm_thresholds.h"
#include "scene/changed_cells.h"
#include "scene/scene.h"

namespace selvane {

// A cell a star was blended into.
struct TStarPlot {
  std::int16_t Row, Col;
};

struct TFrameCache {
  TArmThresholds Thresholds;  // made by Prepare for the scene's orientation
  bool Known = false;         // WorkGrid holds the disc at ComposedPhase with StarPlots over it
  double ComposedPhase = 0;
  std::uint8_t ArmLevels[TArmThresholds::CellCapacity];  // each span cell's level at ComposedPhase
  TColor StarLight[TArmThresholds::CellCapacity];         // the stars blended into each span cell
  std::int32_t StarPlotCount = 0;
  TStarPlot StarPlots[4 * StarCount];  // the cells the last frame's stars lit

  // Show time: the thresholds for the scene's orientation; nothing known yet.
  void Prepare(const TScene& scene);
  void Forget() { Known = false; }
};

enum class TComposed {
  Changes,  // every cell of WorkGrid that changed is marked
  Whole,    // WorkGrid was made anew: any cell may have changed
};

// Brings WorkGrid to this frame's picture, exactly what DrawGalaxy followed by
// MoveStars with this step would leave in it, and moves the stars. Marks in
// changed every cell it changed, or says that it made the whole grid anew.
TComposed ComposeFrame(TScene& scene, TFrameCache& cache, std::int32_t step, TChangedCells& changed);

// ComposeFrame's two halves, for timing them apart: the disc's shades at
// scene.Phase, and the stars moved by the step and blended in. They may be
// called only as ComposeFrame calls them: after a frame that left the cache
// Known, with a phase the thresholds serve.
void ComposeDisc(TScene& scene, TFrameCache& cache, TChangedCells& changed);
void ComposeStars(TScene& scene, TFrameCache& cache, std::int32_t step, TChangedCells& changed);

}  // namespace selvane
