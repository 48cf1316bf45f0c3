// A scene as the window has it after show time, and the frame step's record
// made for it.
#pragma once

#include <memory>

#include "scene/arm_shade.h"
#include "scene/frame_cache.h"
#include "scene/scene.h"

namespace selvane {

inline std::unique_ptr<TScene> PreparedScene() {
  auto scene = std::make_unique<TScene>();
  scene->Prepare();
  return scene;
}

inline std::unique_ptr<TFrameCache> PreparedCache(const TScene& scene) {
  auto cache = std::make_unique<TFrameCache>();
  cache->Prepare(scene);
  return cache;
}

// A cell's level at a phase by the full shader formula, as the arm table must
// decide it.
inline std::int32_t FullLevel(const TScene& scene, const TArmThresholds& arms, int cell, double phase) {
  const TArmThresholds::TCell& c = arms.Cells[cell];
  return ShadeLevel(ArmPointAt(scene.AxisCos, scene.AxisSin, scene.TiltCos, c.Row, c.Col), phase);
}

}  // namespace selvane
