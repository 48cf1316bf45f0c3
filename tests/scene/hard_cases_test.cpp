// The arguments where correct rounding is hardest or the reduction deepest:
// values of the format closest to multiples of pi/2 (found by continued
// fractions in every binade), huge and tiny arguments, arc cosines next to
// +-1 and arc tangents of extreme ratios. A default run searches every
// binade up to 2^400 and every 61st above; SELVANE_MATH_FULL=1 all 16,385.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "scene/extended_math.h"
#include "tests/scene/format_values.h"
#include "tests/scene/mpfr_reference.h"

namespace selvane::test {
namespace {

bool FullRun() {
  const char* full = std::getenv("SELVANE_MATH_FULL");
  return full != nullptr && std::strcmp(full, "1") == 0;
}

void ExpectCosSin(Real x) {
  EXPECT_TRUE(SameBits(Cos(x), ReferenceCos(x))) << "cos " << Describe(x);
  EXPECT_TRUE(SameBits(Sin(x), ReferenceSin(x))) << "sin " << Describe(x);
}

// The 64-bit significands m whose m * 2^(exponent - 63) come closest to a
// multiple of pi/2: multiples, within [2^63, 2^64), of the denominators of
// the last convergents of the fraction of 2^(exponent - 63) * 2/pi.
std::vector<std::uint64_t> ClosestSignificands(int exponent, mpfr_ptr twoOverPi) {
  constexpr mpfr_prec_t Bits = 640;
  TMpfr beta(mpfr_get_prec(twoOverPi)), f(Bits), whole(Bits);
  mpfr_mul_2si(beta, twoOverPi, exponent - 63, MPFR_RNDN);
  mpfr_frac(f, beta, MPFR_RNDN);
  std::vector<std::uint64_t> q = {0, 1};  // denominators q(-2), q(-1)
  for (int step = 0; step < 200 && !mpfr_zero_p(f); ++step) {
    mpfr_ui_div(f, 1, f, MPFR_RNDN);
    mpfr_floor(whole, f);
    mpfr_sub(f, f, whole, MPFR_RNDN);
    if (mpfr_cmp_ui(whole, 0) < 0 || mpfr_get_exp(whole) > 64) break;
    const std::uint64_t a = mpfr_get_uj(whole, MPFR_RNDN);
    std::uint64_t next;
    if (__builtin_mul_overflow(a, q[q.size() - 1], &next) || __builtin_add_overflow(next, q[q.size() - 2], &next)) break;
    q.push_back(next);
  }
  std::vector<std::uint64_t> m;
  const std::uint64_t low = std::uint64_t{1} << 63;
  for (std::size_t k = q.size() >= 6 ? q.size() - 4 : 2; k < q.size(); ++k) {
    if (q[k] == 0) continue;
    std::uint64_t c = low / q[k] + (low % q[k] != 0);
    for (int j = 0; j < 2; ++j, ++c) {
      std::uint64_t v;
      if (__builtin_mul_overflow(c, q[k], &v)) break;
      if (v >= low) m.push_back(v);
    }
  }
  return m;
}

TEST(ExtendedMathHardCases, ArgumentsClosestToMultiplesOfHalfPiInEveryBinade) {
  WidenMpfrRange();
  const int maxExponent = ExtendedMaxExponent;  // 16383
  TMpfr twoOverPi(maxExponent + 1024);
  mpfr_const_pi(twoOverPi, MPFR_RNDN);
  mpfr_ui_div(twoOverPi, 2, twoOverPi, MPFR_RNDN);
  const bool full = FullRun();
  int tried = 0;
  for (int e = -1; e <= maxExponent; ++e) {
    if (!full && e > 400 && e % 61 != 0 && e != maxExponent) continue;
    for (const std::uint64_t m : ClosestSignificands(e, twoOverPi)) {
      for (const bool negative : {false, true}) ExpectCosSin(FromBits(m, e, negative));
      ++tried;
    }
  }
  EXPECT_GT(tried, 1000);
}

TEST(ExtendedMathHardCases, NearestValuesToSmallMultiplesOfHalfPiAndTheirNeighbours) {
  WidenMpfrRange();
  TMpfr pi(256), v(256), x(64);
  mpfr_const_pi(pi, MPFR_RNDN);
  for (long k = 1; k <= 20000; ++k) {
    mpfr_mul_si(v, pi, k, MPFR_RNDN);
    mpfr_div_2ui(v, v, 1, MPFR_RNDN);
    mpfr_set(x, v, MPFR_RNDN);
    Real near = GetReal(x);
    for (int step = -2; step <= 2; ++step) {
      Real y = near;
      for (int s = 0; s < std::abs(step); ++s) y = Neighbour(y, step > 0);
      ExpectCosSin(y);
      ExpectCosSin(-y);
    }
  }
}

TEST(ExtendedMathHardCases, HugeAndTinyArguments) {
  WidenMpfrRange();
  const std::uint64_t top = std::uint64_t{1} << 63, all = ~std::uint64_t{0};
  std::vector<Real> x = {FromBits(top, 63), FromBits(top, 64), FromBits(top, 1000), FromBits(all, 16383),
                         FromBits(top, 16383), FromBits(all - 1, 16383), FromBits(0xC90FDAA22168C235u, 16382)};
  std::mt19937_64 random(99);
  for (int e = 60; e <= 16383; e += 37) x.push_back(FromBits(random() | top, e));
  // Around 2^-32, where cos x stops rounding to 1 and sin x to x.
  for (int e = -36; e <= -30; ++e)
    for (const std::uint64_t m : {top, top + 1, all, all - 1, random() | top}) x.push_back(FromBits(m, e));
  for (const int e : {-60, -1000, -16382, -16383, -16400, -16445}) x.push_back(FromBits(top | random(), e));
  x.push_back(SmallestSubnormal());
  x.push_back(SmallestNormal());
  // Near pi/4, where the reduction takes over from the argument itself.
  for (const std::uint64_t m : {0xC90FDAA22168C233u, 0xC90FDAA22168C234u, 0xC90FDAA22168C235u}) x.push_back(FromBits(m, -1));
  for (const Real v : x) {
    ExpectCosSin(v);
    ExpectCosSin(-v);
  }
}

TEST(ExtendedMathHardCases, ArcCosineNextToPlusMinusOneAndZero) {
  WidenMpfrRange();
  std::vector<Real> x;
  for (int k = 1; k <= 3000; ++k) {
    x.push_back(1 - k * Real(0x1p-64));
    x.push_back(-1 + k * Real(0x1p-64));
  }
  for (int e = -1; e >= -16445; e -= (e > -200 ? 1 : 97)) {
    x.push_back(FromBits(std::uint64_t{1} << 63, e));
    x.push_back(FromBits(~std::uint64_t{0}, e));
  }
  for (const Real v : x) {
    for (const Real s : {v, -v}) EXPECT_TRUE(SameBits(Acos(s), ReferenceAcos(s))) << Describe(s);
  }
}

TEST(ExtendedMathHardCases, ArcTangentOfExtremeRatiosInEveryQuadrant) {
  WidenMpfrRange();
  std::mt19937_64 random(5);
  const std::uint64_t top = std::uint64_t{1} << 63;
  std::vector<int> gaps;
  for (int g = -200; g <= 200; ++g) gaps.push_back(g);
  for (int g = 200; g <= 32828; g += 151) {
    gaps.push_back(g);
    gaps.push_back(-g);
  }
  for (int g = 32700; g <= 32828; ++g) gaps.push_back(-g);  // quotients below the normal range
  for (const int gap : gaps) {
    // y/x about 2^gap, the exponents as far apart as the format allows.
    int ey = gap - gap / 2, ex = -(gap / 2);
    if (ey < -16445) ex += -16445 - ey, ey = -16445;
    if (ex > 16383) ey -= ex - 16383, ex = 16383;
    if (ey < -16445 || ex < -16445 || ey > 16383 || ex > 16383) continue;
    // Ratios whose quotient is exact, a power of two, or anything.
    const std::uint64_t m = random() | top;
    const std::pair<std::uint64_t, std::uint64_t> pairs[] = {{m, m}, {top, top}, {top | 3, top | 1}, {random() | top, random() | top}};
    for (const auto& [my, mx] : pairs) {
      for (const bool ny : {false, true}) {
        for (const bool nx : {false, true}) {
          const Real y = FromBits(my, ey, ny), x = FromBits(mx, ex, nx);
          EXPECT_TRUE(SameBits(Atan2(y, x), ReferenceAtan2(y, x))) << "gap " << gap;
        }
      }
    }
  }
}

}  // namespace
}  // namespace selvane::test
