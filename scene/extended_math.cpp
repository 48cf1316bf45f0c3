// Correctly rounded cos, sin, atan2 and acos of the extended format, worked
// out on the parts of the arguments in integer arithmetic, so that every
// machine gives the same bits whatever type carries Real.
//
// Each function evaluates at a working precision of N 64-bit words with an
// error bound, and rounds only when no value within the bound would round
// otherwise; if it cannot tell, it goes on to a wider N (2, 3, 4, 8, then 16
// words). None of these functions gives a value halfway between two values
// of the format except at the arguments handled exactly below (the results
// are transcendental), so a wide enough precision always decides.
//
// Numbers are held in two forms, both big-endian runs of words:
//   TFixed<N>: a fraction in [0, 1), sum of W[k] 2^(-64(k+1)); an error of
//              one "unit" is 2^(-64N);
//   TFloat<N>: M * 2^Exp with the fraction M in [1/2, 1) (or zero); an error
//              of one unit is one in the last place of M.
// Every operation cuts off what falls below its last word (rounds down), so
// each adds less than a unit; the bounds below count these units.
#include "scene/extended_math.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "scene/extended_math_tables.h"

namespace selvane {

namespace {

namespace tables = extended_math_tables;
using u64 = std::uint64_t;

// The primitives are small and called in tight sequences: inlined, the
// compiler keeps the words of the narrowest precision in registers.
#if defined(__GNUC__)
#define SELVANE_INLINE [[gnu::always_inline]] inline
#else
#define SELVANE_INLINE inline
#endif

// ---------------------------------------------------------------- words

struct TWords {
  u64 Hi, Lo;
};

// a * b + c + d, which never overflows 128 bits.
SELVANE_INLINE TWords MulAdd(u64 a, u64 b, u64 c, u64 d) {
#if defined(__SIZEOF_INT128__) && !defined(SELVANE_NO_INT128)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b + c + d;
  return {static_cast<u64>(p >> 64), static_cast<u64>(p)};
#else
  // 32-bit halves, for compilers without a 128-bit integer (32-bit x86).
  const u64 a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u64 mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  u64 hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
  u64 lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
  lo += c;
  hi += lo < c;
  lo += d;
  hi += lo < d;
  return {hi, lo};
#endif
}

// (hi * 2^64 + lo) / d for hi < d, with the remainder.
SELVANE_INLINE u64 Div128(u64 hi, u64 lo, u64 d, u64& remainder) {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(SELVANE_NO_INT128)
  // One divide instruction: hi < d keeps the quotient within 64 bits.
  u64 q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  remainder = r;
  return q;
#elif defined(__SIZEOF_INT128__) && !defined(SELVANE_NO_INT128)
  const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
  remainder = static_cast<u64>(n % d);
  return static_cast<u64>(n / d);
#else
  // Long division in 32-bit digits by the normalised divisor.
  constexpr u64 Base = u64{1} << 32;
  const int s = std::countl_zero(d);
  d <<= s;
  const u64 vn1 = d >> 32, vn0 = d & 0xFFFFFFFFu;
  const u64 un32 = s == 0 ? hi : (hi << s) | (lo >> (64 - s));
  const u64 un10 = lo << s;
  const u64 un1 = un10 >> 32, un0 = un10 & 0xFFFFFFFFu;
  u64 q1 = un32 / vn1, rhat = un32 - q1 * vn1;
  while (q1 >= Base || q1 * vn0 > rhat * Base + un1) {
    --q1;
    rhat += vn1;
    if (rhat >= Base) break;
  }
  const u64 un21 = un32 * Base + un1 - q1 * d;
  u64 q0 = un21 / vn1;
  rhat = un21 - q0 * vn1;
  while (q0 >= Base || q0 * vn0 > rhat * Base + un0) {
    --q0;
    rhat += vn1;
    if (rhat >= Base) break;
  }
  remainder = (un21 * Base + un0 - q0 * d) >> s;
  return q1 * Base + q0;
#endif
}

// ------------------------------------------------------ runs of words
// Each helper comes for a length known when compiling (unrolled, for the
// words of a fixed precision) and for one known only at run time.

template <int Length = 0>
SELVANE_INLINE int LeadingZeros(const u64* w, int n = Length) {
  if constexpr (Length > 0) n = Length;
  for (int k = 0; k < n; ++k)
    if (w[k] != 0) return 64 * k + std::countl_zero(w[k]);
  return 64 * n;
}

// Shifts left by bits >= 0, zeros coming in at the bottom.
template <int Length = 0>
SELVANE_INLINE void ShiftLeft(u64* w, int bits, int n = Length) {
  if constexpr (Length > 0) n = Length;
  if (bits == 0) return;
  if (bits >= 64 * n) {
    for (int k = 0; k < n; ++k) w[k] = 0;
    return;
  }
  const int words = bits / 64, b = bits % 64;
  for (int k = 0; k < n; ++k) {
    const int from = k + words;
    const u64 hi = from < n ? w[from] : 0;
    const u64 lo = from + 1 < n ? w[from + 1] : 0;
    w[k] = b == 0 ? hi : (hi << b) | (lo >> (64 - b));
  }
}

// Shifts right by bits >= 0, cutting off what falls out at the bottom.
template <int Length = 0>
SELVANE_INLINE void ShiftRight(u64* w, int bits, int n = Length) {
  if constexpr (Length > 0) n = Length;
  if (bits == 0) return;
  if (bits >= 64 * n) {
    for (int k = 0; k < n; ++k) w[k] = 0;
    return;
  }
  const int words = bits / 64, b = bits % 64;
  for (int k = n - 1; k >= 0; --k) {
    const int from = k - words;
    const u64 lo = from >= 0 ? w[from] : 0;
    const u64 hi = from - 1 >= 0 ? w[from - 1] : 0;
    w[k] = b == 0 ? lo : (lo >> b) | (hi << (64 - b));
  }
}

// 2^(64n) - w.
template <int Length = 0>
SELVANE_INLINE void Negate(u64* w, int n = Length) {
  if constexpr (Length > 0) n = Length;
  u64 carry = 1;
  for (int k = n - 1; k >= 0; --k) {
    w[k] = ~w[k] + carry;
    carry = carry && w[k] == 0;
  }
}

// The bit of weight 2^position, counted from the bottom.
inline int BitAt(const u64* w, int n, int position) {
  if (position >= 64 * n) return 0;
  return static_cast<int>((w[n - 1 - position / 64] >> (position % 64)) & 1);
}

// --------------------------------------------------- fractions of N words

template <int N>
struct TFixed {
  u64 W[N];
};

template <int N>
struct TFloat {
  TFixed<N> M;
  std::int32_t Exp;
};

template <int N>
SELVANE_INLINE TFixed<N> Zero() {
  TFixed<N> a;
  for (int k = 0; k < N; ++k) a.W[k] = 0;
  return a;
}

template <int N>
SELVANE_INLINE TFixed<N> Load(const u64* words) {
  TFixed<N> a;
  for (int k = 0; k < N; ++k) a.W[k] = words[k];
  return a;
}

template <int N>
SELVANE_INLINE bool IsZero(const TFixed<N>& a) {
  for (int k = 0; k < N; ++k)
    if (a.W[k] != 0) return false;
  return true;
}

// a += b; the carry out of the top.
template <int N>
SELVANE_INLINE u64 Add(TFixed<N>& a, const TFixed<N>& b) {
  u64 carry = 0;
  for (int k = N - 1; k >= 0; --k) {
    const u64 s = a.W[k] + b.W[k];
    const u64 c1 = s < a.W[k];
    a.W[k] = s + carry;
    carry = c1 | (a.W[k] < s);
  }
  return carry;
}

// a -= b; the borrow out of the top.
template <int N>
SELVANE_INLINE u64 Sub(TFixed<N>& a, const TFixed<N>& b) {
  u64 borrow = 0;
  for (int k = N - 1; k >= 0; --k) {
    const u64 d = a.W[k] - b.W[k];
    const u64 b1 = a.W[k] < b.W[k];
    a.W[k] = d - borrow;
    borrow = b1 | (d < borrow);
  }
  return borrow;
}

template <int N>
SELVANE_INLINE int Compare(const TFixed<N>& a, const TFixed<N>& b) {
  for (int k = 0; k < N; ++k)
    if (a.W[k] != b.W[k]) return a.W[k] < b.W[k] ? -1 : 1;
  return 0;
}

template <int N>
SELVANE_INLINE TFixed<N> Shifted(TFixed<N> a, int bits) {
  ShiftRight<N>(a.W, bits);
  return a;
}

// The whole product of two fractions, 2N words.
template <int N>
SELVANE_INLINE void MulFull(const TFixed<N>& a, const TFixed<N>& b, u64 (&p)[2 * N]) {
  for (int k = 0; k < 2 * N; ++k) p[k] = 0;
  for (int i = N - 1; i >= 0; --i) {
    u64 carry = 0;
    for (int j = N - 1; j >= 0; --j) {
      const TWords t = MulAdd(a.W[i], b.W[j], p[i + j + 1], carry);
      p[i + j + 1] = t.Lo;
      carry = t.Hi;
    }
    p[i] = carry;
  }
}

// a * b cut off after N words: less than a unit short.
template <int N>
SELVANE_INLINE TFixed<N> Mul(const TFixed<N>& a, const TFixed<N>& b) {
  u64 p[2 * N];
  MulFull(a, b, p);
  TFixed<N> r;
  for (int k = 0; k < N; ++k) r.W[k] = p[k];
  return r;
}

// a / d for a small divisor, cut off.
template <int N>
TFixed<N> DivSmall(const TFixed<N>& a, u64 d) {
  TFixed<N> q;
  u64 r = 0;
  for (int k = 0; k < N; ++k) q.W[k] = Div128(r, a.W[k], d, r);
  return q;
}

// --------------------------------------------------- floating, N words

template <int N>
SELVANE_INLINE TFloat<N> Normalized(TFixed<N> m, int exp) {
  const int lz = LeadingZeros<N>(m.W);
  if (lz == 64 * N) return {m, 0};
  ShiftLeft<N>(m.W, lz);
  return {m, exp - lz};
}

template <int N>
SELVANE_INLINE TFloat<N> One() {
  TFixed<N> m = Zero<N>();
  m.W[0] = u64{1} << 63;
  return {m, 1};
}

// a * b, less than a unit short.
template <int N>
SELVANE_INLINE TFloat<N> FMul(const TFloat<N>& a, const TFloat<N>& b) {
  u64 p[2 * N];
  MulFull(a.M, b.M, p);
  int exp = a.Exp + b.Exp;
  if ((p[0] >> 63) == 0) {  // the product of two fractions in [1/2, 1) is at least 1/4
    ShiftLeft<2 * N>(p, 1);
    --exp;
  }
  TFloat<N> r;
  for (int k = 0; k < N; ++k) r.M.W[k] = p[k];
  r.Exp = exp;
  if (IsZero(a.M) || IsZero(b.M)) return {Zero<N>(), 0};
  return r;
}

// a times a small integer, less than a unit short.
template <int N>
SELVANE_INLINE TFloat<N> FMulSmall(const TFloat<N>& a, u64 m) {
  u64 w[N + 1];
  u64 carry = 0;
  for (int k = N - 1; k >= 0; --k) {
    const TWords t = MulAdd(a.M.W[k], m, carry, 0);
    w[k + 1] = t.Lo;
    carry = t.Hi;
  }
  w[0] = carry;
  const int lz = LeadingZeros<N + 1>(w);
  ShiftLeft<N + 1>(w, lz);
  TFloat<N> r;
  for (int k = 0; k < N; ++k) r.M.W[k] = w[k];
  r.Exp = a.Exp + 64 - lz;
  return r;
}

// Sum and difference of magnitudes, through one guard word: less than a
// unit from the exact result (the guard word holds every bit that a shift
// of up to one place moves, and a difference cancels more than one leading
// bit only when the shift was that small).
template <int N>
SELVANE_INLINE TFloat<N> FAdd(const TFloat<N>& x, const TFloat<N>& y) {
  if (IsZero(x.M)) return y;
  if (IsZero(y.M)) return x;
  const TFloat<N>& a = x.Exp >= y.Exp ? x : y;
  const TFloat<N>& b = x.Exp >= y.Exp ? y : x;
  TFixed<N + 1> A, B;
  for (int k = 0; k < N; ++k) A.W[k] = a.M.W[k], B.W[k] = b.M.W[k];
  A.W[N] = B.W[N] = 0;
  const std::int64_t gap = std::int64_t{a.Exp} - b.Exp;
  ShiftRight<N + 1>(B.W, static_cast<int>(std::min<std::int64_t>(gap, 64 * (N + 1))));
  int exp = a.Exp;
  if (Add(A, B)) {
    ShiftRight<N + 1>(A.W, 1);
    A.W[0] |= u64{1} << 63;
    ++exp;
  }
  TFloat<N> r;
  for (int k = 0; k < N; ++k) r.M.W[k] = A.W[k];
  r.Exp = exp;
  return r;
}

template <int N>
SELVANE_INLINE int CompareMagnitude(const TFloat<N>& a, const TFloat<N>& b) {
  const bool za = IsZero(a.M), zb = IsZero(b.M);
  if (za || zb) return za == zb ? 0 : (za ? -1 : 1);
  if (a.Exp != b.Exp) return a.Exp < b.Exp ? -1 : 1;
  return Compare(a.M, b.M);
}

// |x - y|; negative tells whether x - y < 0.
template <int N>
SELVANE_INLINE TFloat<N> FSub(const TFloat<N>& x, const TFloat<N>& y, bool& negative) {
  const int c = CompareMagnitude(x, y);
  negative = c < 0;
  if (c == 0) return {Zero<N>(), 0};
  const TFloat<N>& a = c > 0 ? x : y;
  const TFloat<N>& b = c > 0 ? y : x;
  if (IsZero(b.M)) return a;
  TFixed<N + 1> A, B;
  for (int k = 0; k < N; ++k) A.W[k] = a.M.W[k], B.W[k] = b.M.W[k];
  A.W[N] = B.W[N] = 0;
  const std::int64_t gap = std::int64_t{a.Exp} - b.Exp;
  ShiftRight<N + 1>(B.W, static_cast<int>(std::min<std::int64_t>(gap, 64 * (N + 1))));
  Sub(A, B);
  const int lz = LeadingZeros<N + 1>(A.W);
  if (lz == 64 * (N + 1)) return {Zero<N>(), 0};
  ShiftLeft<N + 1>(A.W, lz);
  TFloat<N> r;
  for (int k = 0; k < N; ++k) r.M.W[k] = A.W[k];
  r.Exp = a.Exp - lz;
  return r;
}

// value / 2^scale as a fraction, for a value below 2^scale: cut off.
template <int N>
SELVANE_INLINE TFixed<N> ToFixed(const TFloat<N>& v, int scale) {
  if (IsZero(v.M)) return Zero<N>();
  const std::int64_t shift = std::int64_t{scale} - v.Exp;
  return Shifted(v.M, static_cast<int>(std::min<std::int64_t>(shift, 64 * N)));
}

template <int N>
TFloat<N> FromParts(const TExtendedParts& p) {
  TFixed<N> m = Zero<N>();
  m.W[0] = p.Significand;
  return {m, p.Exponent + 1};
}

// The value v rounded to 64 bits with the sign given, when every value
// within 2^errBits units of v rounds the same way; false if one might not
// (out then holds v's own rounding). The rounding turns only at the
// midpoints between neighbours of the format: below a power of two the
// neighbours are twice as close, but an error of less than an eighth of the
// 64-bit spacing never reaches that midpoint.
template <int N>
bool RoundTo64(const TFloat<N>& v, int errBits, bool negative, TExtendedParts& out) {
  static_assert(N >= 2);
  out.Kind = TExtendedParts::TKind::Finite;
  out.Negative = negative;
  out.Exponent = v.Exp - 1;
  out.Significand = v.M.W[0];
  if (IsZero(v.M)) return false;
  // The rest below the 64 bits, against one half of their last place.
  u64 rest[N - 1];
  for (int k = 0; k < N - 1; ++k) rest[k] = v.M.W[k + 1];
  const bool upper = (rest[0] >> 63) != 0;
  if (upper) {
    rest[0] &= ~(u64{1} << 63);  // rest - half
  } else {
    rest[0] |= u64{1} << 63;  // half - rest = ~(rest) + 1 - half ... negated below
    Negate<N - 1>(rest);
  }
  // rest now holds |rest - half|.
  const int lz = LeadingZeros<N - 1>(rest);
  const int top = 64 * (N - 1) - 1 - lz;  // its highest bit, or -1
  const bool roundUp = upper && top >= 0;
  if (roundUp) {
    ++out.Significand;
    if (out.Significand == 0) {
      out.Significand = u64{1} << 63;
      ++out.Exponent;
    }
  }
  return errBits <= 64 * (N - 1) - 4 && top > errBits;
}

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

// The series are cut off where the first term left out falls below
// 2^-SeriesBits<N>: a sixteenth of a unit at the wide precisions. The
// narrowest stops at 2^-108, 2^20 units: a bound that still decides all but
// one argument in 2^38, for a quarter fewer terms.
template <int N>
constexpr int SeriesBits() {
  return N == tables::FastWords ? 108 : 64 * N + 4;
}
template <int N>
constexpr int SeriesErrBits() {
  return N == tables::FastWords ? 21 : 0;
}

// How many terms a series in z < 2^(-zBits) needs after its first so that
// the first left out, z^(K+1)/(2K+2)!, stays below 2^-bits.
inline int TrigTerms(std::int64_t zBits, int bits) {
  for (int k = 1;; ++k) {
    const int n = 2 * k + 2;
    if (n > tables::LogFactorialCount || (k + 1) * zBits + tables::LogFactorials[n] >= bits) return k;
  }
}

// r^2 as a fraction, for |r| < 1: less than two units short of the square
// of r's value as held.
template <int N>
SELVANE_INLINE TFixed<N> Square(const TFloat<N>& r) {
  const TFixed<N> s = Mul(r.M, r.M);
  return Shifted(s, static_cast<int>(std::min<std::int64_t>(-2 * std::int64_t{r.Exp}, 64 * N)));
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

// c(1) - z (c(2) - z (c(3) - ... z c(terms))), from the innermost term out.
// The coefficients fall fast enough that no partial result goes below zero;
// one that would is held at zero rather than let wrap.
template <int N, class TCoefficient>
TFixed<N> AlternatingSeries(const TFixed<N>& z, int terms, TCoefficient coefficient) {
  TFixed<N> s = coefficient(terms);
  for (int k = terms - 1; k >= 1; --k) {
    TFixed<N> next = coefficient(k);
    if (Sub(next, Mul(z, s))) next = Zero<N>();
    s = next;
  }
  return s;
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

// atan u for |u| < 2^-6, as u (1 - w A(w)) with w = u^2: the terms fall by
// 2^-12 or more each, so every error stays within a few units of the result.
template <int N>
TFloat<N> AtanSeries(const TFloat<N>& u) {
  if (IsZero(u.M)) return u;
  const std::int64_t zBits = -2 * std::int64_t{u.Exp};
  const TFixed<N> w = Square(u);
  int terms = 1;
  while ((terms + 1) * zBits < SeriesBits<N>()) ++terms;
  if constexpr (N == tables::FastWords) terms = std::min(terms, tables::OddReciprocalCount);
  auto coefficient = [](int k) {  // 1/(2k+1)
    if constexpr (N == tables::FastWords) {
      return Load<N>(tables::OddReciprocals[k]);
    } else {
      TFixed<N> all;
      for (int i = 0; i < N; ++i) all.W[i] = ~u64{0};
      return DivSmall(all, static_cast<u64>(2 * k + 1));
    }
  };
  const TFixed<N> t = Mul(w, AlternatingSeries(w, terms, coefficient));
  TFixed<N> m = u.M;
  Sub(m, Mul(u.M, t));
  return Normalized(m, u.Exp);
}

// ------------------------------------------------------ cosine and sine

template <int N>
TFloat<N> HalfPi() {
  return {Load<N>(tables::QuarterPi), 1};
}

// The extra words of 2/pi the reduction may take beyond N + 2, for
// arguments that lie very close to a multiple of pi/2.
constexpr int MaxExtraWords = 8;

// |x| = (quadrant + f) pi/2 modulo 2 pi, with f in [-1/2, 1/2]: gives r = f
// pi/2 to within 8 units relative, its sign and the quadrant. x =
// m * 2^(exponent - 63) with exponent >= -1. False when even the widest
// window of 2/pi leaves f too uncertain (r then holds the best it has).
//
// The product of m with the bits of 2/pi from just below the place where
// they begin to add whole multiples of 4 gives the quadrant and the fraction
// f; the bits left out beyond the window add less than 2^64 in the last
// place of the product, and the window is widened until that is below a
// sixteenth of a unit of f. Cutting off f, pi/2 and the product adds less
// than 2 + 2 + 4 units.
// One try with a window of K words (Words when known at compile time, the
// usual first try, or 0). Gives the quadrant, the sign, r and how many
// leading zeros f has; true when the window was wide enough.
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

// ------------------------------------------------------------ arc tangent

// atan(b/a) for 0 < b <= a: a fixed-point value with an absolute error
// bound, or (for b/a < 1/128) a floating one with a relative bound.
template <int N>
struct TAtan {
  bool Floating;
  TFloat<N> Value;
  TFixed<N> Fixed;
  int ErrBits;
};

// 1/d to within 32 units relative, by Newton's steps y + y(1 - d y) from a
// 64-bit quotient: each step squares the relative error 1 - d y and adds
// under 4 units, so the bound after it is the larger of twice the square and
// 2^-(64N-5).
template <int N>
TFloat<N> Reciprocal(const TFloat<N>& d) {
  u64 remainder;
  // 2^127 / (top word of d): 1 - d y within 2^-62.
  const u64 q = Div128((u64{1} << 63) - 1, ~u64{0}, d.M.W[0], remainder);
  TFixed<N> m = Zero<N>();
  m.W[0] = q;
  TFloat<N> y = Normalized(m, 1 - d.Exp);
  for (int bits = 62; bits < 64 * N - 5; bits = std::min(2 * bits - 1, 64 * N - 5)) {
    bool below;
    const TFloat<N> e = FSub(One<N>(), FMul(d, y), below);
    const TFloat<N> step = FMul(y, e);
    bool unused;
    y = below ? FSub(y, step, unused) : FAdd(y, step);
  }
  return y;
}

// inputErrBits: a and b each lie within 2^inputErrBits units (relative) of
// the true values; 0 for exact inputs.
//
// With c = i/64 the nearest step to t = b/a, atan t = atan c + atan u where
// u = (64b - i a)/(64a + i b) and |u| < 2^-6. For exact inputs of 64 bits the
// numerator and denominator are exact; u then carries the reciprocal's 32
// units and two more, under a unit absolute since |u| < 2^-6; with the
// series, the conversion and the table's unit, under 8 units absolute.
// Inexact inputs add twice their error through the numerator (|64b - ia| is
// small, but its error is relative to 64b + ia <= 2 (64a + ib)). For t below
// 1/128, u = t carries the inputs' errors, the reciprocal's 32 units and a
// few more, relatively.
template <int N>
TAtan<N> AtanRatio(const TFloat<N>& a, const TFloat<N>& b, int inputErrBits) {
  TAtan<N> result{};
  const std::int64_t gap = std::int64_t{a.Exp} - b.Exp;
  int i = 0;
  if (gap < 8) {
    // floor(256 t) from the top words, then the nearest of 64 steps.
    const int s = 8 - static_cast<int>(gap);  // 1..8
    u64 remainder;
    const u64 q256 = Div128(b.M.W[0] >> (64 - s), b.M.W[0] << s, a.M.W[0], remainder);
    i = static_cast<int>(std::min<u64>((q256 + 2) >> 2, tables::AtanStepCount));
  }
  if (i == 0) {
    const TFloat<N> u = FMul(b, Reciprocal(a));
    result.Floating = true;
    result.Value = AtanSeries(u);
    result.ErrBits = std::max({inputErrBits + 2, 7, SeriesErrBits<N>()});
    return result;
  }
  const TFloat<N> b64{b.M, b.Exp + 6}, a64{a.M, a.Exp + 6};
  bool negative;
  const TFloat<N> numerator = FSub(b64, FMulSmall(a, static_cast<u64>(i)), negative);
  const TFloat<N> denominator = FAdd(a64, FMulSmall(b, static_cast<u64>(i)));
  const TFloat<N> u = FMul(numerator, Reciprocal(denominator));
  const TFixed<N> atanU = ToFixed(AtanSeries(u), 0);
  result.Floating = false;
  result.Fixed = Load<N>(tables::AtanSteps[i]);
  if (negative) {
    Sub(result.Fixed, atanU);
  } else {
    Add(result.Fixed, atanU);
  }
  result.ErrBits = std::max(inputErrBits + 5, SeriesErrBits<N>());
  return result;
}

// The angle of (x, y) from atan(small/large) of the magnitudes: swapped when
// |y| > |x| (the angle is then pi/2 -+ the arc tangent), xNegative when
// the point lies left of the axis (pi less the angle).
template <int N>
bool RoundAngle(const TAtan<N>& t, bool swapped, bool xNegative, bool negative, TExtendedParts& out) {
  if (!swapped && !xNegative) {
    if (t.Floating) return RoundTo64(t.Value, t.ErrBits, negative, out);
    const int lz = LeadingZeros<N>(t.Fixed.W);
    return RoundTo64(Normalized(t.Fixed, 0), t.ErrBits + lz, negative, out);
  }
  // A quarter of the angle as a fraction, so that pi fits: the conversions
  // shrink the arc tangent's error, and pi/4, pi/8 and the shifts add three
  // units.
  const TFixed<N> quarter = t.Floating ? ToFixed(t.Value, 2) : Shifted(t.Fixed, 2);
  const int errBits = std::max(t.ErrBits, 3) + 1;
  TFixed<N> angle = Load<N>(tables::QuarterPi);  // pi, quartered
  if (swapped) angle = Shifted(angle, 1);        // pi/2, quartered
  if (swapped && xNegative) {
    Add(angle, quarter);
  } else {
    Sub(angle, quarter);
  }
  const int lz = LeadingZeros<N>(angle.W);
  return RoundTo64(Normalized(angle, 2), errBits + lz, negative, out);
}

// atan(y/x) for 0 < y/x < 2^-97 and x > 0: the quotient less less than a
// unit in its 129th bit, which is what atan (y/x) = y/x - (y/x)^3/3 + ...
// is: its rounding is that of the quotient when the quotient is not exact,
// and of a value just below it when it is.
TExtendedParts TinyQuotient(const TExtendedParts& y, const TExtendedParts& x) {
  u64 q[3], r;
  const u64 d = x.Significand;
  q[0] = y.Significand >= d ? 1 : 0;
  r = y.Significand - q[0] * d;
  q[1] = Div128(r, 0, d, r);
  q[2] = Div128(r, 0, d, r);
  bool sticky = r != 0;
  if (!sticky) {  // exact: the value lies just below
    const u64 before = q[2]--;
    if (before == 0 && q[1]-- == 0) --q[0];
    sticky = true;
  }
  // q / 2^128 * 2^(ey - ex): its leading bit at 2^128 or 2^127.
  const int lz = LeadingZeros<3>(q);
  ShiftLeft<3>(q, lz);
  TExtendedParts out;
  out.Kind = TExtendedParts::TKind::Finite;
  out.Negative = y.Negative;
  out.Exponent = y.Exponent - x.Exponent + 63 - lz;
  out.Significand = q[0];
  const bool half = (q[1] >> 63) != 0;
  const bool below = (q[1] << 1) != 0 || q[2] != 0 || sticky;
  if (half && (below || (q[0] & 1))) {
    if (++out.Significand == 0) {
      out.Significand = u64{1} << 63;
      ++out.Exponent;
    }
  }
  return out;
}

template <int N>
bool Atan2At(const TExtendedParts& y, const TExtendedParts& x, TExtendedParts& out) {
  const TFloat<N> ay = FromParts<N>(y), ax = FromParts<N>(x);
  const bool swapped = CompareMagnitude(ay, ax) > 0;
  if (!swapped && !x.Negative && std::int64_t{x.Exponent} - y.Exponent >= 98) {
    out = TinyQuotient(y, x);
    return true;
  }
  const TAtan<N> t = swapped ? AtanRatio(ay, ax, 0) : AtanRatio(ax, ay, 0);
  return RoundAngle(t, swapped, x.Negative, y.Negative, out);
}

// ------------------------------------------------------------ arc cosine

// sqrt d through 1/sqrt of its fraction: a seed to 2^-5.9 from a table,
// steps y + y(1 - v y^2)/2 in 64-bit integers to about 2^-58 (each step
// gives at most twice the square of the error before it, plus 2^-59 from
// cutting off), then in N words to 2^-(64N - 16). relErrBits: the bound in
// units.
template <int N>
TFloat<N> SquareRoot(const TFloat<N>& d, int& relErrBits) {
  TFloat<N> v = d;
  v.Exp = (d.Exp & 1) == 0 ? 0 : -1;  // v in [1/4, 1), d = v 4^k
  const int half = (d.Exp - v.Exp) / 2;
  const u64 vTop = v.Exp == 0 ? v.M.W[0] : v.M.W[0] >> 1;  // v * 2^64
  u64 y = tables::InverseSqrtSeeds[(vTop >> 58) - 16];    // y * 2^62
  for (int step = 0; step < 4; ++step) {
    const TWords yy = MulAdd(y, y, 0, 0);
    const u64 y2 = (yy.Hi << 1) | (yy.Lo >> 63);            // y^2 * 2^61
    const u64 vy2 = MulAdd(vTop, y2, 0, 0).Hi;              // v y^2 * 2^61
    const bool above = vy2 > (u64{1} << 61);
    const u64 e = above ? vy2 - (u64{1} << 61) : (u64{1} << 61) - vy2;
    const TWords ye = MulAdd(y, e, 0, 0);
    const u64 correction = (ye.Hi << 2) | (ye.Lo >> 62);    // y e / 2^62
    y = above ? y - correction : y + correction;
  }
  TFixed<N> ym = Zero<N>();
  ym.W[0] = y;
  TFloat<N> r = Normalized(ym, 2);
  int bits = 58;
  while (bits < 64 * N - 16) {
    bool below;
    const TFloat<N> e = FSub(One<N>(), FMul(v, FMul(r, r)), below);
    TFloat<N> step = FMul(r, e);
    --step.Exp;
    bool unused;
    r = below ? FSub(r, step, unused) : FAdd(r, step);
    bits = std::min(2 * bits - 2, 64 * N - 3);
  }
  TFloat<N> s = FMul(v, r);
  s.Exp += half;
  relErrBits = 64 * N - bits + 1;
  return s;
}

template <int N>
bool AcosAt(const TExtendedParts& x, TExtendedParts& out) {
  // 0 < |x| < 1. acos x is the angle of the point (x, sqrt(1 - x^2)).
  const TFloat<N> ax = FromParts<N>(x);
  TFloat<N> s;
  int sErrBits;
  const int shift = -(x.Exponent + 1);  // |x| as a fraction: the significand shifted right
  if (shift + 64 > 64 * (N + 2)) {
    s = One<N>();  // 1 - x^2 lies within 2^-(128N) of 1
    sErrBits = 1;
  } else {
    // 1 - |x| and (1 + |x|)/2 exactly in N + 2 words, then cut to N.
    u64 minus[N + 2] = {}, plus[N + 2] = {};
    minus[0] = x.Significand;
    ShiftRight<N + 2>(minus, shift);
    for (int k = 0; k < N + 2; ++k) plus[k] = minus[k];
    Negate<N + 2>(minus);
    ShiftRight<N + 2>(plus, 1);
    plus[0] |= u64{1} << 63;
    const int lz = LeadingZeros<N + 2>(minus);
    ShiftLeft<N + 2>(minus, lz);
    TFloat<N> oneMinus, onePlus;
    for (int k = 0; k < N; ++k) oneMinus.M.W[k] = minus[k], onePlus.M.W[k] = plus[k];
    oneMinus.Exp = -lz;
    onePlus.Exp = 1;
    int rootErrBits;
    s = SquareRoot(FMul(oneMinus, onePlus), rootErrBits);  // the product within 3 units
    sErrBits = rootErrBits + 1;
  }
  const bool swapped = CompareMagnitude(s, ax) > 0;
  const TAtan<N> t = swapped ? AtanRatio(s, ax, sErrBits) : AtanRatio(ax, s, sErrBits);
  return RoundAngle(t, swapped, x.Negative, false, out);
}

// --------------------------------------------------------------- levels

template <class F>
bool AtLevel(int level, F&& f) {
  switch (level) {
    case 0: return f.template operator()<2>();
    case 1: return f.template operator()<3>();
    case 2: return f.template operator()<4>();
    case 3: return f.template operator()<8>();
    default: return f.template operator()<16>();
  }
}

// One level (level >= 0), or every level in turn until one decides.
template <class F>
bool AtLevels(int level, F&& f) {
  if (level >= 0) return AtLevel(level, f);
  for (int l = 0; l < ExtendedMathLevelCount; ++l)
    if (AtLevel(l, f)) return true;
  return false;
}

Real NaN() {
  TExtendedParts p;
  p.Kind = TExtendedParts::TKind::NaN;
  return RealFromParts(p);
}

using TKind = TExtendedParts::TKind;

// cos or sin at one level, or at every level in turn (level < 0).
TMathLevel CosSin(Real x, bool sine, int level) {
  const TExtendedParts p = PartsOf(x);
  if (p.Kind == TKind::NaN || p.Kind == TKind::Infinite) return {NaN(), true};
  if (p.Kind == TKind::Zero) return {sine ? x : Real(1), true};
  // |x| < 2^-32: sin x lies within |x|^3/6 below |x|, and cos x within x^2/2
  // below 1, closer than half the spacing there.
  if (p.Exponent <= -33) return {sine ? x : Real(1), true};
  TExtendedParts out;
  auto at = [&]<int N>() { return CosSinAt<N>(p, sine, out); };
  // The levels fill out first: a braced list is evaluated in order.
  const bool decided = AtLevels(level, at);
  return {RealFromParts(out), decided};
}

// pi, pi/2, pi/4 and 3pi/4 to nearest.
TExtendedParts PiMultiple(int quarters, bool negative) {
  TExtendedParts out;
  auto make = [&]<int N>() {
    const TFloat<N> q{Load<N>(tables::QuarterPi), 0};  // pi/4
    const TFloat<N> v = quarters == 3 ? FAdd(FMulSmall(q, 2), q) : TFloat<N>{q.M, quarters == 4 ? 2 : quarters == 2 ? 1 : 0};
    return RoundTo64(v, 4, negative, out);
  };
  AtLevels(-1, make);
  return out;
}

TMathLevel Atan2Of(Real yValue, Real xValue, int level) {
  const TExtendedParts y = PartsOf(yValue), x = PartsOf(xValue);
  if (y.Kind == TKind::NaN || x.Kind == TKind::NaN) return {NaN(), true};
  const bool yNeg = y.Negative;
  if (y.Kind == TKind::Zero) {
    if (x.Negative) return {RealFromParts(PiMultiple(4, yNeg)), true};
    return {yValue, true};
  }
  if (y.Kind == TKind::Infinite) {
    if (x.Kind == TKind::Infinite) return {RealFromParts(PiMultiple(x.Negative ? 3 : 1, yNeg)), true};
    return {RealFromParts(PiMultiple(2, yNeg)), true};
  }
  if (x.Kind == TKind::Zero) return {RealFromParts(PiMultiple(2, yNeg)), true};
  if (x.Kind == TKind::Infinite) {
    if (x.Negative) return {RealFromParts(PiMultiple(4, yNeg)), true};
    TExtendedParts zero;
    zero.Negative = yNeg;
    return {RealFromParts(zero), true};
  }
  TExtendedParts out;
  auto at = [&]<int N>() { return Atan2At<N>(y, x, out); };
  // The levels fill out first: a braced list is evaluated in order.
  const bool decided = AtLevels(level, at);
  return {RealFromParts(out), decided};
}

TMathLevel AcosOf(Real xValue, int level) {
  const TExtendedParts x = PartsOf(xValue);
  if (x.Kind == TKind::NaN || x.Kind == TKind::Infinite) return {NaN(), true};
  if (x.Kind == TKind::Zero) return {RealFromParts(PiMultiple(2, false)), true};
  if (x.Exponent >= 0) {  // |x| >= 1
    if (x.Exponent == 0 && x.Significand == u64{1} << 63)
      return {x.Negative ? RealFromParts(PiMultiple(4, false)) : Real(0), true};
    return {NaN(), true};
  }
  TExtendedParts out;
  auto at = [&]<int N>() { return AcosAt<N>(x, out); };
  // The levels fill out first: a braced list is evaluated in order.
  const bool decided = AtLevels(level, at);
  return {RealFromParts(out), decided};
}

}  // namespace

// A result below the format's normal range (only atan2 of a tiny ratio
// gives one) is rounded from its 64-bit rounding, a second rounding.
Real Cos(Real x) { return CosSin(x, false, -1).Value; }
Real Sin(Real x) { return CosSin(x, true, -1).Value; }
Real Atan2(Real y, Real x) { return Atan2Of(y, x, -1).Value; }
Real Acos(Real x) { return AcosOf(x, -1).Value; }

TMathLevel CosAtLevel(Real x, int level) { return CosSin(x, false, level); }
TMathLevel SinAtLevel(Real x, int level) { return CosSin(x, true, level); }
TMathLevel Atan2AtLevel(Real y, Real x, int level) { return Atan2Of(y, x, level); }
TMathLevel AcosAtLevel(Real x, int level) { return AcosOf(x, level); }

}  // namespace selvane
