// Every argument the scene forms when it is shown: the disc orientation's
// cosines and sine, the arc tangent of every integer point of the disc, and
// arc cosines of the shape the arm table's thresholds have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "scene/extended_math.h"
#include "tests/scene/format_values.h"
#include "tests/scene/mpfr_reference.h"

namespace selvane::test {
namespace {

TEST(ExtendedMathStartUp, OrientationCosinesAndSine) {
  const Real perDegree = Pi / 180;
  for (const Real x : {70 * perDegree, 30 * perDegree}) {
    EXPECT_TRUE(SameBits(Cos(x), ReferenceCos(x))) << Describe(x);
    EXPECT_TRUE(SameBits(Sin(x), ReferenceSin(x))) << Describe(x);
  }
}

TEST(ExtendedMathStartUp, ArcTangentOfEveryIntegerPointOfTheDisc) {
  int points = 0;
  for (int v = -80; v <= 80; ++v) {
    for (int u = -80; u <= 80; ++u) {
      if (u * u + v * v > 6400 || (u == 0 && v == 0)) continue;
      const Real y = v, x = u;
      ASSERT_TRUE(SameBits(Atan2(y, x), ReferenceAtan2(y, x))) << v << ", " << u;
      ++points;
    }
  }
  EXPECT_EQ(points, 20080);
}

// The arm table asks for the arc cosine of the value halfway between a
// double w in (-1, 1] and the double below it: random such w, and runs of
// them at both ends and around zero, where the arc cosine is steepest or
// flattest.
TEST(ExtendedMathStartUp, ArcCosineOfValuesHalfwayBelowDoubles) {
  std::vector<double> w;
  std::mt19937_64 random(6200);
  std::uniform_real_distribution<double> any(-1.0, 1.0);
  for (int i = 0; i < 60000; ++i) w.push_back(any(random));
  double high = 1.0, low = -1.0, zero = 0.0;
  for (int i = 0; i < 3000; ++i) {
    w.push_back(high);
    w.push_back(low = std::nextafter(low, 2.0));
    w.push_back(zero);
    w.push_back(-zero);
    high = std::nextafter(high, -2.0);
    zero = std::nextafter(zero, 2.0);
  }
  for (int k = 1; k < 1075; ++k) w.push_back(std::ldexp(1.0, -k));
  for (const double value : w) {
    if (!(value > -1.0)) continue;
    const Real x = (static_cast<Real>(std::nextafter(value, -2.0)) + static_cast<Real>(value)) / 2;
    ASSERT_TRUE(SameBits(Acos(x), ReferenceAcos(x))) << Describe(x);
  }
}

}  // namespace
}  // namespace selvane::test
