// Show time from the tables the build made.
#include "scene/show_tables.h"

namespace selvane {

void PrepareFromBuild(TScene& scene, TFrameCache& cache) {
  const TShowTables& built = BuiltShowTables;
  scene.TiltCos = built.TiltCos;
  scene.AxisCos = built.AxisCos;
  scene.AxisSin = built.AxisSin;
  scene.Phase = 0;
  for (int i = 0; i <= StarCount; ++i) scene.Stars[i] = built.Stars[i];
  scene.RandomState = built.RandomState;
  cache.Thresholds = built.Thresholds;
  cache.Known = false;
}

}  // namespace selvane
