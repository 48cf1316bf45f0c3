// The star field: 2000 stars from a generator that starts from the same state
// in every run, so the table is identical every time.
#include <cstdlib>

#include "scene/exact.h"
#include "scene/scene.h"

namespace selvane {

double TScene::RandomDraw() {
  RandomState = RandomState * 134775813u + 1u;
  // At most 32 significant bits: exact as a double.
  return static_cast<double>(RandomState) * 0x1p-32;
}

void TScene::InitStars() {
  for (int i = 1; i <= StarCount; ++i) {
    TStar& star = Stars[i];
    const Real r1 = RandomDraw();
    const std::int32_t tint = RoundEven(r1 * 127) - 63;

    const double b = RandomDraw();
    const Real bb = static_cast<Real>(b);
    star.Range = TruncZero(bb * bb * bb * 499900 + 100);

    const double w = HoldDouble(static_cast<Real>(star.Range * 200) / 1000);
    const Real wr = w;
    const Real width = 2 * wr;
    star.X = TruncZero(static_cast<Real>(RandomDraw()) * width - wr);
    star.Y = TruncZero(static_cast<Real>(RandomDraw()) * width - wr);
    star.Z = TruncZero(static_cast<Real>(RandomDraw()) * star.Range);

    // Pale red through white to pale blue; no channel below 191.
    const std::int32_t red = tint > 0 ? 255 - tint : 255;
    const std::int32_t green = 255 - std::abs(tint);
    const std::int32_t blue = tint < 0 ? 255 + tint : 255;
    star.Color = RGB(red, green, blue);
  }
}

}  // namespace selvane
