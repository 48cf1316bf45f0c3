// What show time works out depends on nothing but the program. The costly
// part is the arm table's correctly rounded arithmetic: an arc tangent for
// each cell's crest and arc cosines for each radius's distances, tens of
// millions of instructions. The build works those seeds out once, with the
// same code, and keeps them in the program (some 60 KB); show time puts the
// table together round them with plain arithmetic, and works out the disc
// orientation and the star table, which cost little, as it always has.
//
// A test compares the table made this way with the computation field by
// field, on every machine the build is for, so the two never drift apart.
#pragma once

#include "scene/arm_thresholds.h"
#include "scene/frame_cache.h"
#include "scene/scene.h"

namespace selvane {

// Made by the build (selvane-arm-seeds).
extern const TArmThresholds::TSeeds BuiltArmSeeds;

// Show time with the build's seeds: the scene and the frame step's record
// exactly as scene.Prepare() followed by cache.Prepare(scene) leave them.
void PrepareFromBuild(TScene& scene, TFrameCache& cache);

}  // namespace selvane
