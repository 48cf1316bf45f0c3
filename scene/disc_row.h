// Where one row of the window crosses the outline of the disc and of its core:
// the roots of a quadratic in the column, per row.
#pragma once

#include <cstdint>

#include "scene/exact.h"

namespace selvane {

// The columns from DiscFirst to DiscLast form the disc span and CoreFirst to
// CoreLast the core run, each widened by up to one cell at either end by the
// floor and ceiling.
struct TDiscRow {
  bool MeetsDisc;
  bool MeetsCore;
  int DiscFirst, DiscLast;
  int CoreFirst, CoreLast;
};

inline TDiscRow DiscRowAt(double axisCos, double axisSin, double tiltCos, int y) {
  const Real c = axisCos, s = axisSin, k = tiltCos;
  const Real kk = k * k;
  const Real al = HoldDouble(c * c + s * s / kk);
  const Real rowCurve = s * s + c * c / kk;
  const Real be = HoldDouble((-c * s + s * c / kk) * y);
  const std::int32_t yy = y * y;

  TDiscRow row{};
  // The columns where the row crosses the circle of squared radius rr.
  auto cross = [&](std::int32_t rr, int& first, int& last) {
    const double gamma = HoldDouble(rowCurve * yy - rr);
    const double delta = HoldDouble(be * be - al * static_cast<Real>(gamma));
    if (delta < 0) return false;  // a touching row (delta 0) counts as crossing
    const double sigma = HoldDouble(Sqrt(static_cast<Real>(delta)));
    first = FloorInt((-be - sigma) / al);
    last = CeilInt((-be + sigma) / al);
    return true;
  };
  row.MeetsDisc = cross(6400, row.DiscFirst, row.DiscLast);
  row.MeetsCore = row.MeetsDisc && cross(576, row.CoreFirst, row.CoreLast);
  return row;
}

}  // namespace selvane
