// A scene as the window has it after show time, and the frame step's record
// made for it.
#pragma once

#include <memory>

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

}  // namespace selvane
