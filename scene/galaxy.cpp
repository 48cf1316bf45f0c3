// The galaxy disc, tilted and turned on the window: black outside, the core
// in one colour, and six spiral arms shaded cell by cell in between.
#include "exact.h"
#include "scene.h"

namespace selvane {

namespace {

// Extended products of pi formed once, as the arm wave uses them.
const Real ArmWinding = 1.2L * Pi;  // radians an arm falls back from core edge to rim
const Real FullTurn = 2 * Pi;

constexpr TColor RampColor(std::int32_t level) {
  return RGB(level * 255 / 24, level * 255 / 24, level * 224 / 24);
}

}  // namespace

void TScene::ShadeArmSpan(int Row, int First, int Last) {
  const Real c = AxisCos, s = AxisSin, k = TiltCos, p = Phase;
  const Real y = Row;
  TColor* cells = WorkGrid.Row(Row);
  for (int col = First; col <= Last; ++col) {
    const Real x = col;
    const std::int32_t u = RoundEven(x * c - y * s);
    const std::int32_t v = RoundEven((x * s + y * c) / k);
    const std::int32_t q = u * u + v * v;
    if (q > 6400) {  // outside the disc
      cells[col - GridMin] = 0;
      continue;
    }
    const double t = HoldDouble((std::sqrt(static_cast<Real>(q)) / 80 - 0.3L) / 0.7L);
    double b = 1;  // inside the core: full brightness, no arms
    if (t >= 0) {
      const double m = HoldDouble(1 - static_cast<Real>(t));
      const Real theta = std::atan2(static_cast<Real>(v), static_cast<Real>(u));
      const double a = HoldDouble(theta + ArmWinding * t);
      const double w = HoldDouble(std::cos(static_cast<Real>(a) * 6 - FullTurn * p));
      const Real half = static_cast<Real>(t) * 0.5L;
      b = HoldDouble((half * w + (1 - half)) * static_cast<Real>(m));
    }
    cells[col - GridMin] = RampColor(TruncZero(static_cast<Real>(b) * 24));
  }
}

void TScene::DrawGalaxy() {
  const Real c = AxisCos, s = AxisSin, k = TiltCos;
  const Real kk = k * k;
  const double alpha = HoldDouble(c * c + s * s / kk);
  const Real rowSlope = -c * s + s * c / kk;
  const Real rowCurve = s * s + c * c / kk;
  const Real al = alpha;

  for (int y = GridMin; y <= GridMax; ++y) {
    TColor* cells = WorkGrid.Row(y);
    const double beta = HoldDouble(rowSlope * y);
    const Real be = beta;
    const std::int32_t yy = y * y;
    const double gamma = HoldDouble(rowCurve * yy - 6400);
    const double delta = HoldDouble(be * be - al * static_cast<Real>(gamma));
    if (delta < 0) {  // the row misses the disc
      for (int x = GridMin; x <= GridMax; ++x) cells[x - GridMin] = 0;
      continue;
    }
    const double sigma = HoldDouble(std::sqrt(static_cast<Real>(delta)));
    const int lo = FloorInt((-be - sigma) / al);
    const int hi = CeilInt((-be + sigma) / al);
    for (int x = GridMin; x < lo; ++x) cells[x - GridMin] = 0;
    for (int x = hi + 1; x <= GridMax; ++x) cells[x - GridMin] = 0;

    const double gammaCore = HoldDouble(rowCurve * yy - 576);
    const double deltaCore = HoldDouble(be * be - al * static_cast<Real>(gammaCore));
    if (deltaCore < 0) {  // the row misses the core
      ShadeArmSpan(y, lo, hi);
      continue;
    }
    const double sigmaCore = HoldDouble(std::sqrt(static_cast<Real>(deltaCore)));
    const int coreLo = FloorInt((-be - sigmaCore) / al);
    const int coreHi = CeilInt((-be + sigmaCore) / al);
    for (int x = coreLo; x <= coreHi; ++x) cells[x - GridMin] = CoreColor;
    ShadeArmSpan(y, lo, coreLo - 1);
    ShadeArmSpan(y, coreHi + 1, hi);
  }
}

}  // namespace selvane
