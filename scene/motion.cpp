// Stars approach the viewer by whole depth units per frame, are projected in
// perspective and blended over the disc, keeping the brighter channel.
#include <algorithm>

#include "scene.h"

namespace selvane {

void TScene::PlotStar(int Row, int Col, TColor StarColor) {
  TColor& cell = WorkGrid(Row, Col);
  cell = RGB(std::max(RedOf(cell), RedOf(StarColor)), std::max(GreenOf(cell), GreenOf(StarColor)),
             std::max(BlueOf(cell), BlueOf(StarColor)));
}

void TScene::MoveStars() {
  const std::int32_t step = StarStep(ElapsedMs(NowTime, LastTime));
  for (int i = 1; i <= StarCount; ++i) {
    TStar& star = Stars[i];
    std::int32_t d = star.Z - step;
    if (d <= 0) {
      // A star that has passed the viewer starts again at the far end of its
      // range: the depth in 1..Range congruent to Z - step, in one operation
      // however long the pause was.
      d = d % star.Range + star.Range;
    }
    const std::int32_t px = star.X * 1000 / d;
    const std::int32_t py = star.Y * 1000 / d;
    if (px > -200 && px < 200 && py > -200 && py < 200) {
      PlotStar(py, px, star.Color);
      if (d <= 80) {  // near stars are 2 by 2 blocks
        PlotStar(py + 1, px, star.Color);
        PlotStar(py, px + 1, star.Color);
        PlotStar(py + 1, px + 1, star.Color);
      }
    }
    star.Z = d;
  }
}

}  // namespace selvane
