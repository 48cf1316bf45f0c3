// One star's motion and its blend into a cell, shared by MoveStars and by the
// frame step's own star pass.
#pragma once

#include <algorithm>
#include <cstdint>

#include "scene/color.h"
#include "scene/scene.h"

namespace selvane {

// The depth after a step. A star that has passed the viewer starts again at
// the far end of its range: the depth in 1..Range congruent to Z - step, in
// one operation however long the pause was.
inline std::int32_t DepthAfter(const TStar& star, std::int32_t step) {
  std::int32_t d = star.Z - step;
  if (d <= 0) d = d % star.Range + star.Range;
  return d;
}

// Channel by channel the brighter of the two; the top bytes are dropped.
inline TColor BrighterOf(TColor cell, TColor star) {
  return RGB(std::max(RedOf(cell), RedOf(star)), std::max(GreenOf(cell), GreenOf(star)),
             std::max(BlueOf(cell), BlueOf(star)));
}

// Calls plot(row, col) for each cell a star at depth d lights, in the order
// they are blended.
template <class Plot>
inline void ForEachStarCell(const TStar& star, std::int32_t d, Plot&& plot) {
  const std::int32_t px = star.X * 1000 / d;
  const std::int32_t py = star.Y * 1000 / d;
  if (px > -200 && px < 200 && py > -200 && py < 200) {
    plot(py, px);
    if (d <= 80) {  // near stars are 2 by 2 blocks
      plot(py + 1, px);
      plot(py, px + 1);
      plot(py + 1, px + 1);
    }
  }
}

}  // namespace selvane
