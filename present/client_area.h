// The size of the window's client area, which the renderer's pictures have
// too. The grid's cell (i, j) is client pixel (j + 200, i + 200), so its last
// row and column lie just outside the area and are never seen.
#pragma once

#include "scene/color.h"

namespace selvane {

inline constexpr int ClientWidth = GridSize - 1;   // 400
inline constexpr int ClientHeight = GridSize - 1;  // 400

}  // namespace selvane
