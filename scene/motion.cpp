// Stars approach the viewer by whole depth units per frame, are projected in
// perspective and blended over the disc, keeping the brighter channel.
#include "scene/scene.h"
#include "scene/star_motion.h"

namespace selvane {

void TScene::PlotStar(int Row, int Col, TColor StarColor) {
  TColor& cell = WorkGrid(Row, Col);
  cell = BrighterOf(cell, StarColor);
}

void TScene::MoveStars() { MoveStarsBy(StarStep(ElapsedMs(NowTime, LastTime))); }

void TScene::MoveStarsBy(std::int32_t step) {
  for (int i = 1; i <= StarCount; ++i) {
    TStar& star = Stars[i];
    const std::int32_t d = DepthAfter(star, step);
    ForEachStarCell(star, d, [&](int row, int col) { PlotStar(row, col, star.Color); });
    star.Z = d;
  }
}

}  // namespace selvane
