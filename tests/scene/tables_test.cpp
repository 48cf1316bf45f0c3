// Every word of the constant tables against MPFR: a wrong word in 2/pi or
// pi/4 would make arguments of some size wrong while all others pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "scene/extended_math_tables.h"
#include "tests/scene/mpfr_reference.h"

namespace selvane::test {
namespace {

namespace tables = extended_math_tables;

// The first `count` words of the fraction of v (in [0, 1)), cut off.
void ExpectWords(mpfr_ptr v, const std::uint64_t* words, int count, const char* what) {
  TMpfr t(mpfr_get_prec(v) + 64);
  mpfr_set(t, v, MPFR_RNDN);
  for (int k = 0; k < count; ++k) {
    mpfr_mul_2ui(t, t, 64, MPFR_RNDN);
    TMpfr whole(64);
    mpfr_floor(whole, t);
    ASSERT_EQ(mpfr_get_uj(whole, MPFR_RNDN), words[k]) << what << " word " << k;
    mpfr_sub(t, t, whole, MPFR_RNDN);
  }
}

TEST(ExtendedMathTables, ConstantsMatchMpfrWordForWord) {
  constexpr mpfr_prec_t Bits = 64 * tables::TwoOverPiWords + 256;
  TMpfr pi(Bits), v(Bits);
  mpfr_const_pi(pi, MPFR_RNDN);
  mpfr_ui_div(v, 2, pi, MPFR_RNDN);
  ExpectWords(v, tables::TwoOverPi, tables::TwoOverPiWords, "2/pi");
  mpfr_div_2ui(v, pi, 2, MPFR_RNDN);
  ExpectWords(v, tables::QuarterPi, tables::MaxWords, "pi/4");
  for (int i = 0; i <= tables::AtanStepCount; ++i) {
    mpfr_set_ui(v, i, MPFR_RNDN);
    mpfr_div_ui(v, v, tables::AtanStepCount, MPFR_RNDN);
    mpfr_atan(v, v, MPFR_RNDN);
    ExpectWords(v, tables::AtanSteps[i], tables::MaxWords, "atan(i/64)");
  }
  for (int n = 2; n <= tables::InverseFactorialCount; ++n) {
    mpfr_fac_ui(v, n, MPFR_RNDN);
    mpfr_ui_div(v, 1, v, MPFR_RNDN);
    ExpectWords(v, tables::InverseFactorials[n], tables::FastWords, "1/n!");
  }
  for (int k = 1; k <= tables::OddReciprocalCount; ++k) {
    mpfr_set_ui(v, 1, MPFR_RNDN);
    mpfr_div_ui(v, v, 2 * k + 1, MPFR_RNDN);
    ExpectWords(v, tables::OddReciprocals[k], tables::FastWords, "1/(2k+1)");
  }
}

TEST(ExtendedMathTables, LogFactorialsAreFloorsAndSeedsWithinTheirBound) {
  TMpfr f(4096);
  mpfr_set_ui(f, 1, MPFR_RNDN);
  for (int n = 0; n <= tables::LogFactorialCount; ++n) {
    if (n > 1) mpfr_mul_ui(f, f, n, MPFR_RNDN);
    EXPECT_EQ(mpfr_get_exp(f) - 1, tables::LogFactorials[n]) << n;
  }
  // Each seed 2^62/sqrt(v) within 2^-5.9 of the true value over its interval
  // of v, which the square root's first step counts on.
  for (int i = 16; i < 64; ++i) {
    const double seed = std::ldexp(static_cast<double>(tables::InverseSqrtSeeds[i - 16]), -62);
    for (const double v : {i / 64.0, (i + 1) / 64.0}) {
      EXPECT_LT(std::fabs(seed * std::sqrt(v) - 1), std::exp2(-5.9)) << i;
    }
  }
}

}  // namespace
}  // namespace selvane::test
