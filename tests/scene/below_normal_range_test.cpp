// atan2 of the tiniest ratios, whose angles fall below the format's normal
// range: each rounded once, to the places the format has there. Rounding to
// 64 bits first and then to those places goes wrong wherever the first
// rounding lands on a halfway point of the second.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "scene/extended_math.h"
#include "tests/scene/format_values.h"
#include "tests/scene/mpfr_reference.h"

namespace selvane::test {
namespace {

const Real Smallest = SmallestSubnormal();

// The angle rounded to 64 bits and then to the format: the two roundings a
// careless evaluation makes.
Real RoundedTwice(Real y, Real x) {
  TMpfr a(64), b(64), out(64);
  SetReal(a, y);
  SetReal(b, x);
  mpfr_atan2(out, a, b, MPFR_RNDN);
  return GetReal(out);
}

// atan(y/x) lies just below y/x. With y an odd multiple of the smallest
// value and x = 2 the quotient is exactly halfway between two multiples, so
// the angle rounds down; rounded twice it would go to the even one.
TEST(ExtendedMathBelowNormalRange, Atan2OfAQuotientHalfwayBetweenTwoValuesRoundsDown) {
  WidenMpfrRange();
  struct TCase {
    Real Y, X, Want;
  };
  const TCase cases[] = {
      {3 * Smallest, 2, Smallest},       // twice: 2 * Smallest
      {-3 * Smallest, 2, -Smallest},     //
      {7 * Smallest, 2, 3 * Smallest},   // twice: 4 * Smallest
      {5 * Smallest, 2, 2 * Smallest},   // twice: the same
      {Smallest, 2, 0},                  // half the smallest: a zero
      {-Smallest, 2, -Real(0)},          //
      {Smallest, Real(1.5), Smallest},   // two thirds of the smallest
  };
  for (const TCase& c : cases) {
    EXPECT_TRUE(SameBits(Atan2(c.Y, c.X), c.Want)) << Describe(c.Y) << " / " << Describe(c.X);
    EXPECT_TRUE(SameBits(ReferenceAtan2(c.Y, c.X), c.Want)) << "MPFR: " << Describe(c.Y) << " / " << Describe(c.X);
  }
}

// Multiples of the smallest value over small and long divisors, and random
// quotients from the bottom of the range up to the normal range, against
// MPFR; the sweep must meet the double rounding's fault to show anything.
TEST(ExtendedMathBelowNormalRange, Atan2AgainstMpfrOverTheWholeRange) {
  WidenMpfrRange();
  std::mt19937_64 random(16445);
  int tried = 0, twiceWrong = 0;
  auto check = [&](Real y, Real x) {
    const Real want = ReferenceAtan2(y, x);
    EXPECT_TRUE(SameBits(Atan2(y, x), want)) << Describe(y) << " / " << Describe(x);
    twiceWrong += !SameBits(RoundedTwice(y, x), want);
    ++tried;
  };
  const Real divisors[] = {2, 3, Real(1.5), Real(1.25), 6, 1 + Real(0x1p-63), 2 - Real(0x1p-63)};
  for (int k = 1; k <= 2000; ++k)
    for (const Real x : divisors) check(k * Smallest, x);
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t my = random() | TopBit, mx = random() | TopBit;
    const bool negative = (random() & 1) != 0;
    // Quotients from 2^-16450 to 2^-16370: across the whole subnormal range.
    const int quotient = -16450 + static_cast<int>(random() % 80);
    const int ex = static_cast<int>(random() % 16000);
    check(FromBits(my, quotient + ex, negative), FromBits(mx, ex));
  }
  EXPECT_GT(twiceWrong, 100) << "of " << tried;
}

}  // namespace
}  // namespace selvane::test
