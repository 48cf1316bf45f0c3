// The correctly rounded values the tests compare with: MPFR's functions
// evaluated straight into the format, to nearest, from arguments taken over
// exactly through their parts: 64 bits in the normal range, and below it
// the fewer places the format has there, in one rounding.
#pragma once

#include <cstdint>
#include <stdint.h>

#include <mpfr.h>

#include "scene/exact.h"

namespace selvane::test {

// An MPFR number of the given precision that frees itself.
class TMpfr {
 public:
  explicit TMpfr(mpfr_prec_t precision = 64) { mpfr_init2(Value, precision); }
  ~TMpfr() { mpfr_clear(Value); }
  TMpfr(const TMpfr&) = delete;
  TMpfr& operator=(const TMpfr&) = delete;
  mpfr_ptr get() { return Value; }
  operator mpfr_ptr() { return Value; }

 private:
  mpfr_t Value;
};

// Exactly (the variable needs 64 bits or more).
inline void SetReal(mpfr_ptr m, Real x) {
  const TExtendedParts p = PartsOf(x);
  if (p.Kind == TExtendedParts::TKind::NaN) {
    mpfr_set_nan(m);
    return;
  }
  if (p.Kind == TExtendedParts::TKind::Infinite) {
    mpfr_set_inf(m, p.Negative ? -1 : 1);
    return;
  }
  if (p.Kind == TExtendedParts::TKind::Zero) {
    mpfr_set_zero(m, p.Negative ? -1 : 1);
    return;
  }
  mpfr_set_uj(m, p.Significand, MPFR_RNDN);
  mpfr_mul_2si(m, m, p.Exponent - 63, MPFR_RNDN);
  if (p.Negative) mpfr_neg(m, m, MPFR_RNDN);
}

// A value of 64-bit precision as Real: exact for a value the format has;
// any other below the normal range is rounded once more by RealFromParts.
inline Real GetReal(mpfr_ptr m) {
  TExtendedParts p;
  if (mpfr_nan_p(m)) {
    p.Kind = TExtendedParts::TKind::NaN;
    return RealFromParts(p);
  }
  p.Negative = mpfr_signbit(m) != 0;
  if (mpfr_zero_p(m)) return RealFromParts(p);
  if (mpfr_inf_p(m)) {
    p.Kind = TExtendedParts::TKind::Infinite;
    return RealFromParts(p);
  }
  TMpfr t(64);
  const mpfr_exp_t e = mpfr_get_exp(m);  // m = 0.1... * 2^e
  mpfr_abs(t, m, MPFR_RNDN);
  mpfr_mul_2si(t, t, 64 - e, MPFR_RNDN);
  p.Kind = TExtendedParts::TKind::Finite;
  p.Significand = mpfr_get_uj(t, MPFR_RNDN);
  p.Exponent = static_cast<std::int32_t>(e - 1);
  return RealFromParts(p);
}

// MPFR's exponent range is widened once so that the tests' own working
// never over- or underflows inside MPFR (the references narrow it to the
// format's range while they round).
inline void WidenMpfrRange() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

// The format's exponent range in MPFR's terms (a value is 0.1... * 2^e
// there): the largest finite value has e = 16384, the smallest subnormal
// 2^-16445 has e = -16444.
inline constexpr mpfr_exp_t FormatEmax = ExtendedMaxExponent + 1;
inline constexpr mpfr_exp_t FormatEmin = ExtendedMinExponent - 63 + 1;

// evaluate(out) rounded into out (64 bits) within the format's range, then
// to the places the format has below its normal range as one rounding:
// MPFR's ternary value tells which way the first went, so a value that it
// left on a halfway point is not rounded a second time.
template <class F>
Real InFormat(F evaluate) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(FormatEmin);
  mpfr_set_emax(FormatEmax);
  TMpfr out(64);
  mpfr_subnormalize(out, evaluate(out.get()), MPFR_RNDN);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return GetReal(out);
}

using TUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

inline Real Reference(TUnary f, Real x) {
  TMpfr in(64);
  SetReal(in, x);
  return InFormat([&](mpfr_ptr out) { return f(out, in, MPFR_RNDN); });
}
inline Real ReferenceCos(Real x) { return Reference(mpfr_cos, x); }
inline Real ReferenceSin(Real x) { return Reference(mpfr_sin, x); }
inline Real ReferenceAcos(Real x) { return Reference(mpfr_acos, x); }
inline Real ReferenceAtan2(Real y, Real x) {
  TMpfr a(64), b(64);
  SetReal(a, y);
  SetReal(b, x);
  return InFormat([&](mpfr_ptr out) { return mpfr_atan2(out, a, b, MPFR_RNDN); });
}

// Same bits (NaNs of any payload count as the same).
inline bool SameBits(Real a, Real b) {
  const TExtendedParts p = PartsOf(a), q = PartsOf(b);
  if (p.Kind != q.Kind) return false;
  if (p.Kind == TExtendedParts::TKind::NaN) return true;
  return p.Negative == q.Negative && p.Exponent == q.Exponent && p.Significand == q.Significand;
}

}  // namespace selvane::test
