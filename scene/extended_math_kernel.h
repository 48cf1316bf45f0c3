// The multi-word integer kernel of the correctly rounded functions: words
// multiplied and divided with their full width, runs of words shifted and
// negated, and two kinds of number of N 64-bit words with the arithmetic the
// functions are written in. All of it is integer arithmetic, so every machine
// gives the same bits.
//
// Numbers are held in two forms, both big-endian runs of words:
//   TFixed<N>: a fraction in [0, 1), sum of W[k] 2^(-64(k+1)); an error of
//              one "unit" is 2^(-64N);
//   TFloat<N>: M * 2^Exp with the fraction M in [1/2, 1) (or zero); an error
//              of one unit is one in the last place of M.
// Every operation cuts off what falls below its last word (rounds down), so
// each adds less than a unit; the functions' error bounds count these units.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace selvane::extended_math {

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

// ------------------------------------------------------------- series

// r^2 as a fraction, for |r| < 1: less than two units short of the square
// of r's value as held.
template <int N>
SELVANE_INLINE TFixed<N> Square(const TFloat<N>& r) {
  const TFixed<N> s = Mul(r.M, r.M);
  return Shifted(s, static_cast<int>(std::min<std::int64_t>(-2 * std::int64_t{r.Exp}, 64 * N)));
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

}  // namespace selvane::extended_math
