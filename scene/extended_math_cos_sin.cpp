// Correctly rounded cosine and sine: the argument reduced modulo pi/2 with
// as many bits of 2/pi as its size and its closeness to a multiple of pi/2
// need, then the series of the reduced argument.
#include <algorithm>
#include <cstdint>

#include "scene/extended_math.h"
#include "scene/extended_math_kernel.h"
#include "scene/extended_math_levels.h"
#include "scene/extended_math_tables.h"

namespace selvane {

namespace extended_math {

namespace {

// ----------------------------------------------------------- series

// Coefficients of the narrowest precision come from tables; the wider ones
// are worked out each time (a unit or two of error each, like the tables').
template <int N>
constexpr int FactorialSlots() {
  return N == 2 ? tables::InverseFactorialCount + 1 : 12 * N + 24;
}

// 1/n! for n = 2 .. count - 1: the table's words at the narrowest
// precision, worked out into c at the others.
template <int N>
struct TInverseFactorials {
  TFixed<N> c[N == tables::FastWords ? 1 : FactorialSlots<N>()];
  explicit TInverseFactorials(int count) {
    if constexpr (N != tables::FastWords) {
      c[2] = Zero<N>();
      c[2].W[0] = u64{1} << 63;
      for (int n = 3; n < count; ++n) c[n] = DivSmall(c[n - 1], static_cast<u64>(n));
    }
  }
  SELVANE_INLINE TFixed<N> operator[](int n) const {
    if constexpr (N == tables::FastWords) {
      return Load<N>(tables::InverseFactorials[n]);
    } else {
      return c[n];
    }
  }
};

// How many terms a series in z < 2^(-zBits) needs after its first so that
// the first left out, z^(K+1)/(2K+2)!, stays below 2^-bits.
inline int TrigTerms(std::int64_t zBits, int bits) {
  for (int k = 1;; ++k) {
    const int n = 2 * k + 2;
    if (n > tables::LogFactorialCount || (k + 1) * zBits + tables::LogFactorials[n] >= bits) return k;
  }
}

// Error of the two series below, relative to their results, for r of
// relative error at most 8 units (as the reduction gives): z = r^2 within
// 2 * 8 * z + 2 <= 12 units; each Horner step s = c - z s adds at most a
// unit for c, one for the product and s * 12 for z, and shrinks the error
// it inherits by z <= 0.62, which keeps the error of s below 11 units; the
// product z s and the final step add a few more, and the series cut off a
// sixteenth. Under 32 units relative in all; the bound allows 128, or
// 2^21 where the series are cut off early.
template <int N>
constexpr int TrigErrBits() {
  return std::max(7, SeriesErrBits<N>());
}

// sin r for |r| <= pi/4 (and a little over), as r (1 - z S(z)).
template <int N>
TFloat<N> SinSeries(const TFloat<N>& r) {
  const TFixed<N> z = Square(r);
  const int terms = std::min(TrigTerms(-2 * std::int64_t{r.Exp}, SeriesBits<N>()), (FactorialSlots<N>() - 2) / 2);
  const TInverseFactorials<N> c(2 * terms + 2);
  const TFixed<N> t = Mul(z, AlternatingSeries(z, terms, [&c](int k) { return c[2 * k + 1]; }));
  TFixed<N> m = r.M;
  Sub(m, Mul(r.M, t));
  return Normalized(m, r.Exp);
}

// cos r for |r| <= pi/4 (and a little over), as 1 - z C(z).
template <int N>
TFloat<N> CosSeries(const TFloat<N>& r) {
  const TFixed<N> z = Square(r);
  const int terms = std::min(TrigTerms(-2 * std::int64_t{r.Exp}, SeriesBits<N>()), (FactorialSlots<N>() - 3) / 2);
  const TInverseFactorials<N> c(2 * terms + 1);
  TFixed<N> u = Mul(z, AlternatingSeries(z, terms, [&c](int k) { return c[2 * k]; }));
  if (IsZero(u)) return One<N>();
  Negate<N>(u.W);  // 1 - u, at least 0.69
  return {u, 0};
}

// ------------------------------------------------------------ reduction

template <int N>
TFloat<N> HalfPi() {
  return {Load<N>(tables::QuarterPi), 1};
}

// The extra words of 2/pi the reduction may take beyond N + 2, for
// arguments that lie very close to a multiple of pi/2.
constexpr int MaxExtraWords = 8;

// One try at the reduction with a window of K words of 2/pi (Words when
// known at compile time, the usual first try, or 0): the product of m with
// the bits of 2/pi from just below the place where they begin to add whole
// multiples of 4 gives the quadrant and the fraction f. Gives the quadrant,
// the sign, r = f pi/2 and how many leading zeros f has; true when the
// window was wide enough: the bits of 2/pi beyond it add less than 2^64 in
// the last place of the product, which must be below a sixteenth of a unit
// of f. Cutting off f, pi/2 and the product adds less than 2 + 2 + 4 units.
template <int N, int Words>
bool ReduceWith(u64 m, int word, int shift, int first, int e, int K, int& quadrant, bool& negative, int& lz,
                TFloat<N>& r) {
  constexpr int Length = Words == 0 ? 0 : Words + 1;
  if constexpr (Words != 0) K = Words;
  u64 p[N + MaxExtraWords + 1];
  u64 carry = 0;
  for (int k = K - 1; k >= 0; --k) {
    const u64* t = tables::TwoOverPi + word + k;
    const u64 g = shift == 0 ? t[0] : (t[0] << shift) | (t[1] >> (64 - shift));
    const TWords w = MulAdd(m, g, carry, 0);
    p[k + 1] = w.Lo;
    carry = w.Hi;
  }
  p[0] = carry;
  const int n = K + 1;
  const int point = 64 * K + first - 1 - e;  // bits of the product below the binary point
  int q = BitAt(p, n, point) | BitAt(p, n, point + 1) << 1;
  ShiftLeft<Length>(p, 64 * n - point, n);  // the fraction alone, at the top
  bool neg = false;
  if (p[0] >> 63) {  // f >= 1/2: the next quadrant, less 1 - f
    q = (q + 1) & 3;
    Negate<Length>(p, n);
    neg = true;
  }
  lz = LeadingZeros<Length>(p, n);
  quadrant = q;
  negative = neg;
  if (lz == 64 * n) {
    r = {Zero<N>(), 0};
    return false;
  }
  ShiftLeft<Length>(p, lz, n);
  TFloat<N> f;
  for (int k = 0; k < N; ++k) f.M.W[k] = p[k];
  f.Exp = -lz;
  r = FMul(f, HalfPi<N>());
  return point - 65 - lz >= 64 * N + 4;
}

// |x| = (quadrant + f) pi/2 modulo 2 pi, with f in [-1/2, 1/2], for x =
// m * 2^(exponent - 63) with exponent >= -1: gives r = f pi/2 to within 8
// units relative, its sign and the quadrant. The window of 2/pi is widened
// (up to MaxExtraWords) while f has too many leading zeros for it. False
// when even the widest window leaves f too uncertain (r then holds the best
// it has).
template <int N>
bool Reduce(u64 m, int exponent, int& quadrant, bool& negative, TFloat<N>& r) {
  const int e = exponent - 63;                 // x = m * 2^e
  const int first = e >= 2 ? e - 1 : 1;        // the window's first bit of 2/pi
  const int word = (first - 1) / 64, shift = (first - 1) % 64;
  int lz;
  if (ReduceWith<N, N + 2>(m, word, shift, first, e, N + 2, quadrant, negative, lz, r)) return true;
  int K = N + 2;
  while (K < N + MaxExtraWords) {
    const int point = 64 * K + first - 1 - e;
    K = std::min(N + MaxExtraWords, K + (64 * N + 4 - (point - 65 - lz) + 63) / 64);
    if (ReduceWith<N, 0>(m, word, shift, first, e, K, quadrant, negative, lz, r)) return true;
  }
  return false;
}

// ------------------------------------------------------ cosine and sine

// cos x or sin x at N words into out; true when the rounding is decided,
// which needs the reduction to have pinned f down as well.
template <int N>
bool CosSinAt(const TExtendedParts& x, bool sine, TExtendedParts& out) {
  int quadrant = 0;
  bool rNegative = false;
  TFloat<N> r;
  bool sure = true;
  // Below pi/4 the argument is its own reduction, exactly.
  if (x.Exponent <= -2 || (x.Exponent == -1 && x.Significand <= tables::QuarterPi[0])) {
    r = FromParts<N>(x);
  } else {
    sure = Reduce<N>(x.Significand, x.Exponent, quadrant, rNegative, r);
  }
  // cos: cos r, -sin r, -cos r, sin r by quadrant; sin: sin r, cos r,
  // -sin r, -cos r, and odd.
  const bool useSin = sine == ((quadrant & 1) == 0);
  bool negative = useSin && rNegative;
  if (sine) {
    negative ^= quadrant >= 2;
    negative ^= x.Negative;
  } else {
    negative ^= quadrant == 1 || quadrant == 2;
  }
  const TFloat<N> v = useSin ? SinSeries(r) : CosSeries(r);
  return RoundTo64(v, TrigErrBits<N>(), negative, out) && sure;
}

// cos or sin at one level, or at every level in turn (level < 0).
TMathLevel CosSin(Real x, bool sine, int level) {
  const TExtendedParts p = PartsOf(x);
  if (p.Kind == TKind::NaN || p.Kind == TKind::Infinite) return {NaN(), true};
  if (p.Kind == TKind::Zero) return {sine ? x : Real(1), true};
  // |x| < 2^-32: sin x lies within |x|^3/6 below |x|, and cos x within x^2/2
  // below 1, closer than half the spacing there.
  if (p.Exponent <= -33) return {sine ? x : Real(1), true};
  return Evaluate(level, [&]<int N>(TExtendedParts& out) { return CosSinAt<N>(p, sine, out); });
}

}  // namespace

}  // namespace extended_math

Real Cos(Real x) { return extended_math::CosSin(x, false, -1).Value; }
Real Sin(Real x) { return extended_math::CosSin(x, true, -1).Value; }
TMathLevel CosAtLevel(Real x, int level) { return extended_math::CosSin(x, false, level); }
TMathLevel SinAtLevel(Real x, int level) { return extended_math::CosSin(x, true, level); }

}  // namespace selvane
