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

TDiscRow TScene::DiscRow(int y) const {
  const Real c = AxisCos, s = AxisSin, k = TiltCos;
  const Real kk = k * k;
  const Real al = HoldDouble(c * c + s * s / kk);
  const Real rowCurve = s * s + c * c / kk;
  const Real be = HoldDouble((-c * s + s * c / kk) * y);
  const std::int32_t yy = y * y;

  TDiscRow row{};
  // The columns where the row crosses the circle of squared radius rr, from
  // the roots of a quadratic in the column.
  auto cross = [&](std::int32_t rr, int& first, int& last) {
    const double gamma = HoldDouble(rowCurve * yy - rr);
    const double delta = HoldDouble(be * be - al * static_cast<Real>(gamma));
    if (delta < 0) return false;  // a touching row (delta 0) counts as crossing
    const double sigma = HoldDouble(std::sqrt(static_cast<Real>(delta)));
    first = FloorInt((-be - sigma) / al);
    last = CeilInt((-be + sigma) / al);
    return true;
  };
  row.MeetsDisc = cross(6400, row.DiscFirst, row.DiscLast);
  row.MeetsCore = row.MeetsDisc && cross(576, row.CoreFirst, row.CoreLast);
  return row;
}

void TScene::DrawGalaxy() {
  for (int y = GridMin; y <= GridMax; ++y) {
    TColor* cells = WorkGrid.Row(y);
    const TDiscRow row = DiscRow(y);
    if (!row.MeetsDisc) {
      for (int x = GridMin; x <= GridMax; ++x) cells[x - GridMin] = 0;
      continue;
    }
    for (int x = GridMin; x < row.DiscFirst; ++x) cells[x - GridMin] = 0;
    for (int x = row.DiscLast + 1; x <= GridMax; ++x) cells[x - GridMin] = 0;
    if (!row.MeetsCore) {
      ShadeArmSpan(y, row.DiscFirst, row.DiscLast);
      continue;
    }
    for (int x = row.CoreFirst; x <= row.CoreLast; ++x) cells[x - GridMin] = CoreColor;
    ShadeArmSpan(y, row.DiscFirst, row.CoreFirst - 1);
    ShadeArmSpan(y, row.CoreLast + 1, row.DiscLast);
  }
}

}  // namespace selvane
