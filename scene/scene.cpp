// Show-time preparation of the scene and the time arithmetic of a frame.
#include "scene/exact.h"
#include "scene/extended_math.h"
#include "scene/scene.h"

namespace selvane {

void TScene::SetOrientation() {
  // Degrees to radians and the cosine or sine all in extended precision, each
  // result rounded once when held: plain double arithmetic lands one unit in
  // the last place off.
  const Real perDegree = Pi / 180;
  TiltCos = HoldDouble(Cos(70 * perDegree));
  AxisCos = HoldDouble(Cos(30 * perDegree));
  AxisSin = HoldDouble(Sin(30 * perDegree));
}

void TScene::Prepare() {
  SetOrientation();
  Phase = 0;
  InitStars();
}

std::int32_t StarStep(std::int32_t elapsedMs) {
  return RoundEven(static_cast<Real>(elapsedMs) / 1000 * 10);
}

double AdvancePhase(double phase, std::int32_t elapsedMs) {
  double p = HoldDouble(static_cast<Real>(phase) + static_cast<Real>(elapsedMs) / 1000 * Point2);
  // Each subtraction is exact, so a non-negative phase keeps exactly its
  // fractional part. A negative one is left alone.
  while (p >= 1) p = p - 1;
  return p;
}

}  // namespace selvane
