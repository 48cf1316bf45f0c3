// selvane-scene-facts: everything show time works out, as text, for comparing
// one build's arithmetic with another's line by line: the orientation, the
// star table, and for every cell of the arm thresholds its disc point, its wave at
// two phases, its levels, crest and threshold distances. A single difference
// in a cosine, arc tangent or arc cosine shows here even where no frame of a
// timeline happens to land on it.
#include <cstdio>
#include <memory>

#include "scene/arm_shade.h"
#include "scene/frame_cache.h"
#include "scene/scene.h"

using namespace selvane;

int main() {
  auto scene = std::make_unique<TScene>();
  scene->Prepare();
  std::printf("orientation %a %a %a\n", scene->TiltCos, scene->AxisCos, scene->AxisSin);
  for (int i = 1; i <= StarCount; ++i) {
    const TStar& s = scene->Stars[i];
    std::printf("star %d %d %d %d %d %08x\n", i, s.X, s.Y, s.Z, s.Range, static_cast<unsigned>(s.Color));
  }
  auto cache = std::make_unique<TFrameCache>();
  cache->Prepare(*scene);
  const TArmThresholds& arms = cache->Thresholds;
  std::printf("table ready=%d cells=%d crossings=%u\n", arms.Ready ? 1 : 0, arms.CellCount,
              arms.BucketStart[TArmThresholds::BucketCount]);
  for (int i = 0; i < arms.CellCount; ++i) {
    const TArmThresholds::TCell& c = arms.Cells[i];
    const TArmPoint p = ArmPointAt(scene->AxisCos, scene->AxisSin, scene->TiltCos, c.Row, c.Col);
    std::printf("cell %d %d q=%d t=%a m=%a a=%a", c.Row, c.Col, p.Q, p.T, p.M, p.A);
    if (p.Q <= 6400 && p.T >= 0) std::printf(" w=%a,%a", ArmWave(p.A, 0), ArmWave(p.A, 0.3779));
    std::printf(" levels=%d..%d crest=%08x", c.LowLevel, c.HighLevel, c.Crest);
    for (int k = 0; k < c.HighLevel - c.LowLevel; ++k) std::printf(" %08x", c.Distances[k]);
    std::printf("\n");
  }
  return 0;
}
