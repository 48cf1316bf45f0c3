// The arm shader's formulas for one cell, each in its order of evaluation.
// The shader itself and the per-cell arm table both use them, so a shade
// taken from the table and one worked out in full are the same arithmetic.
#pragma once

#include <cmath>
#include <cstdint>

#include "scene/color.h"
#include "scene/exact.h"
#include "scene/extended_math.h"

namespace selvane {

// The arm wave's two constants: the extended product of 1.2 and pi, the
// radians an arm falls back from the core's edge to the rim; and 2pi to the
// nearest extended value.
inline constexpr Real ArmWinding = ExtendedValue(0xF146398F5B4A82A7u, -62);
inline constexpr Real FullTurn = ExtendedValue(0xC90FDAA22168C235u, -61);

inline constexpr int TopLevel = 24;  // the core colour's level

constexpr TColor RampColor(std::int32_t level) {
  return RGB(level * 255 / 24, level * 255 / 24, level * 224 / 24);
}

// What a cell's shade depends on apart from the phase. T, M and A are only
// formed for cells on the arms (Q <= 6400 and T >= 0); the others keep 0.
struct TArmPoint {
  std::int32_t Q;  // squared radius of the integer disc point
  double T;        // radial parameter: 0 at the core's edge, 1 at the rim
  double M;        // 1 - T
  double A;        // the arm angle before the phase is applied
};

// The integer disc point a cell shows: the cell turned back by the axis and
// stretched out of the tilt, each coordinate rounded to the nearest.
struct TDiscPoint {
  std::int32_t U, V;
  std::int32_t SquaredRadius() const { return U * U + V * V; }
};

inline TDiscPoint DiscPointAt(double axisCos, double axisSin, double tiltCos, int row, int col) {
  const Real c = axisCos, s = axisSin, k = tiltCos;
  const Real x = col, y = row;
  return {RoundEven(x * c - y * s), RoundEven((x * s + y * c) / k)};
}

inline TArmPoint ArmPointAt(double axisCos, double axisSin, double tiltCos, int row, int col) {
  const TDiscPoint d = DiscPointAt(axisCos, axisSin, tiltCos, row, col);
  const std::int32_t u = d.U, v = d.V;
  TArmPoint p{d.SquaredRadius(), 0, 0, 0};
  if (p.Q > 6400) return p;  // outside the disc
  p.T = HoldDouble((Sqrt(static_cast<Real>(p.Q)) / 80 - Point3) / Point7);
  if (p.T < 0) return p;  // inside the core: no arms, no arc tangent
  p.M = HoldDouble(1 - static_cast<Real>(p.T));
  const Real theta = Atan2(static_cast<Real>(v), static_cast<Real>(u));
  p.A = HoldDouble(theta + ArmWinding * p.T);
  return p;
}

// The six-armed wave at a phase.
inline double ArmWave(double a, double phase) {
  return HoldDouble(Cos(static_cast<Real>(a) * 6 - FullTurn * static_cast<Real>(phase)));
}

// The brightness a wave value gives a cell on the arms. Every step is a
// monotone rounding and t * 0.5 and m are not negative, so it never falls as
// w rises.
inline double ArmBrightness(double t, double m, double w) {
  const Real half = static_cast<Real>(t) * Real(0.5);
  return HoldDouble((half * w + (1 - half)) * static_cast<Real>(m));
}

// Its level on the ramp, 0 to 24.
inline std::int32_t BrightnessLevel(double b) { return TruncZero(static_cast<Real>(b) * 24); }

inline std::int32_t ArmLevel(double t, double m, double w) { return BrightnessLevel(ArmBrightness(t, m, w)); }

// The level of a cell at a phase, worked out in full.
inline std::int32_t ShadeLevel(const TArmPoint& p, double phase) {
  if (p.Q > 6400) return 0;        // black, as the ramp's level 0
  if (p.T < 0) return TopLevel;    // inside the core
  return ArmLevel(p.T, p.M, ArmWave(p.A, phase));
}

}  // namespace selvane
