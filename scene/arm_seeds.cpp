// Show time round the seeds the build made.
#include "scene/arm_seeds.h"

namespace selvane {

void PrepareFromBuild(TScene& scene, TFrameCache& cache) {
  scene.Prepare();
  const TArmThresholds::TSeeds& seeds = BuiltArmSeeds;
  // Seeds for another orientation would make a table that serves none: the
  // scene then shades every cell in full, the same frames more slowly. The
  // build makes them for this one, and the tests hold it to that.
  if (seeds.TiltCos == scene.TiltCos && seeds.AxisCos == scene.AxisCos && seeds.AxisSin == scene.AxisSin)
    cache.Thresholds.Assemble(seeds);
  else
    cache.Thresholds.Ready = false;
  cache.Known = false;
}

}  // namespace selvane
