// What show time works out depends on nothing but the program: the disc
// orientation, the star table and the arm thresholds. The build works them
// out once, with the same code, and keeps them in the program, so show time
// is a copy instead of tens of millions of instructions of correctly rounded
// cosines, arc tangents and arc cosines.
//
// A test compares the build's tables with the computation field by field, on
// every machine the build is for, so the two never drift apart.
#pragma once

#include <cstdint>

#include "scene/arm_thresholds.h"
#include "scene/frame_cache.h"
#include "scene/scene.h"

namespace selvane {

struct TShowTables {
  double TiltCos, AxisCos, AxisSin;
  std::uint32_t RandomState;      // the generator's state after the star table
  TStar Stars[StarCount + 1];     // as InitStars fills them; element 0 unused
  TArmThresholds Thresholds;      // as Build makes them for the orientation above
};

// Made by the build (selvane-show-tables).
extern const TShowTables BuiltShowTables;

// Show time from the build's tables: the scene and the frame step's record
// exactly as scene.Prepare() followed by cache.Prepare(scene) leave them.
void PrepareFromBuild(TScene& scene, TFrameCache& cache);

}  // namespace selvane
