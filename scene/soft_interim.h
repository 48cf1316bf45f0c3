// TEMPORARY, to be removed once the scene calls the format's own functions:
// lets the remaining calls of the C library's std::cos, std::sin, std::atan2,
// std::acos, std::sqrt, std::floor and std::llrintl on Real compile with the
// software type. sqrt, floor and llrintl forward to Sqrt, Floor and
// RoundEven64, which give the x87's bits. cos, sin, atan2 and acos go through
// long double and back: exactly the x87 build's results where long double is
// the x87's, but not the same bits where it is wider (binary128 on arm64),
// so frames made there may differ until these calls are replaced by the
// correctly rounded Cos, Sin, Atan2 and Acos.
#pragma once

#include <cmath>
#include <limits>

#include "soft_extended.h"

namespace selvane::interim {

// Exact: long double has at least the format's significand and range.
inline long double ToLongDouble(TSoftExtended x) {
  if (x.IsNaN()) return std::numeric_limits<long double>::quiet_NaN();
  if (x.IsInfinite()) return x.IsNegative() ? -HUGE_VALL : HUGE_VALL;
  if (x.IsZero()) return x.IsNegative() ? -0.0L : 0.0L;
  const TExtendedParts p = x.Parts();
  const long double magnitude = std::ldexp(static_cast<long double>(p.Significand), p.Exponent - 63);
  return p.Negative ? -magnitude : magnitude;
}

}  // namespace selvane::interim

namespace std {

inline selvane::TSoftExtended cos(selvane::TSoftExtended x) {
  return selvane::TSoftExtended(std::cos(selvane::interim::ToLongDouble(x)));
}
inline selvane::TSoftExtended sin(selvane::TSoftExtended x) {
  return selvane::TSoftExtended(std::sin(selvane::interim::ToLongDouble(x)));
}
inline selvane::TSoftExtended acos(selvane::TSoftExtended x) {
  return selvane::TSoftExtended(std::acos(selvane::interim::ToLongDouble(x)));
}
inline selvane::TSoftExtended atan2(selvane::TSoftExtended y, selvane::TSoftExtended x) {
  return selvane::TSoftExtended(std::atan2(selvane::interim::ToLongDouble(y), selvane::interim::ToLongDouble(x)));
}
inline selvane::TSoftExtended sqrt(selvane::TSoftExtended x) { return selvane::Sqrt(x); }
inline selvane::TSoftExtended floor(selvane::TSoftExtended x) { return selvane::Floor(x); }
inline long long llrintl(selvane::TSoftExtended x) { return selvane::RoundEven64(x); }

}  // namespace std
