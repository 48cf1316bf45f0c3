// A scene as the window has it after show time.
#pragma once

#include <memory>

#include "scene.h"

namespace selvane {

inline std::unique_ptr<TScene> PreparedScene() {
  auto scene = std::make_unique<TScene>();
  scene->Prepare();
  return scene;
}

}  // namespace selvane
