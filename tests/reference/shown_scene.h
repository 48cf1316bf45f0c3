// A scene as the window has it once shown: prepared, the first clock reading
// taken, and the mirror all stale as after the first paint.
#pragma once

#include <cstdint>
#include <memory>

#include "presenter.h"
#include "scene.h"

namespace selvane {

inline std::unique_ptr<TScene> ShownScene(std::uint32_t showReading) {
  auto scene = std::make_unique<TScene>();
  scene->Prepare();
  scene->LastTime = static_cast<std::int32_t>(showReading);
  MarkShownStale(*scene);
  return scene;
}

}  // namespace selvane
