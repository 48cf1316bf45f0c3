// The 80-bit extended format as the x87's own long double: the named
// conversions of exact.h for machines that have it (x86-64, i686 and
// mingw-w64). The software type of soft_extended.h gives the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "scene/extended_parts.h"

namespace selvane {

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "this machine's long double is not the x87 extended format: build with SELVANE_SOFT_REAL");
static_assert(std::numeric_limits<long double>::round_style == std::round_to_nearest);

// significand * 2^exponent, exactly: a 64-bit integer is exact in the format,
// and so is every scaling by a power of two within its range.
constexpr long double ExtendedValue(std::uint64_t significand, int exponent) {
  long double x = static_cast<long double>(significand);
  for (; exponent > 0; --exponent) x *= 2;
  for (; exponent < 0; ++exponent) x /= 2;
  return x;
}

// The x87 keeps its 64-bit significand in the low 8 bytes and sign and biased
// exponent in the next 2.
inline TExtendedParts PartsOf(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  std::uint64_t significand;
  std::uint16_t top;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  TExtendedParts p;
  p.Negative = (top & 0x8000) != 0;
  const int biased = top & 0x7FFF;
  if (biased == 0x7FFF) {
    p.Kind = (significand << 1) == 0 ? TExtendedParts::TKind::Infinite : TExtendedParts::TKind::NaN;
    return p;
  }
  if (significand == 0) return p;  // zero
  p.Kind = TExtendedParts::TKind::Finite;
  int exponent = (biased == 0 ? 1 : biased) - 16383;
  while ((significand >> 63) == 0) {  // below the normal range
    significand <<= 1;
    --exponent;
  }
  p.Exponent = exponent;
  p.Significand = significand;
  return p;
}

// The value of the parts. Exact for finite values within the normal range;
// below it the significand is rounded to the places the format has there,
// to nearest, ties to even; above it the value is infinite.
inline long double RealFromParts(const TExtendedParts& p) {
  using K = TExtendedParts::TKind;
  if (p.Kind == K::NaN) return std::numeric_limits<long double>::quiet_NaN();
  if (p.Kind == K::Zero) return p.Negative ? -0.0L : 0.0L;
  if (p.Kind == K::Infinite || p.Exponent > ExtendedMaxExponent)
    return p.Negative ? -std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::infinity();
  std::uint64_t significand = p.Significand;
  int biased = p.Exponent + 16383;
  if (biased <= 0) {
    // Shift into the format's smallest exponent, rounding what falls off.
    const int shift = 1 - biased;
    if (shift > 64) {
      significand = 0;
    } else {
      const std::uint64_t kept = shift == 64 ? 0 : significand >> shift;
      const std::uint64_t lost = shift == 64 ? significand : significand << (64 - shift);
      const std::uint64_t half = std::uint64_t{1} << 63;
      significand = kept + ((lost > half || (lost == half && (kept & 1))) ? 1 : 0);
    }
    // A carry into the top bit makes it the smallest normal value.
    biased = (significand >> 63) ? 1 : 0;
  }
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint16_t top = static_cast<std::uint16_t>((p.Negative ? 0x8000 : 0) | biased);
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// The x87 rounds each operation to the significand its precision control
// names and in the direction its rounding control names. Frames need 64 bits
// and rounding to nearest, the processor's own start-up state; but a system
// may start a thread at 53 bits (Windows does), and a library loaded into the
// process may leave it there. Puts both controls right when they are not,
// leaving the exception masks as they are: a few cycles, so it is called at
// show time and at the start of every frame.
inline void UseExtendedRounding() {
#if defined(__i386__) || defined(__x86_64__)
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  // Precision control, bits 8 and 9: 11 is the 64-bit significand. Rounding
  // control, bits 10 and 11: 00 is to nearest, ties to even.
  const auto wanted = static_cast<std::uint16_t>((control & ~0x0C00u) | 0x0300u);
  if (wanted != control) __asm__ volatile("fldcw %0" : : "m"(wanted));
#endif
}

// Nearest integer, halves going to the even integer (the rounding control
// that UseExtendedRounding keeps). Through the 64-bit conversion, since long
// has 32 bits on Windows: a value beyond 32 bits wraps as everywhere else,
// instead of becoming the x87's integer indefinite.
inline std::int32_t RoundEven(long double x) { return static_cast<std::int32_t>(std::llrintl(x)); }
inline std::int64_t RoundEven64(long double x) { return static_cast<std::int64_t>(std::llrintl(x)); }
inline std::int32_t TruncZero(long double x) { return static_cast<std::int32_t>(x); }
inline long double Floor(long double x) { return std::floor(x); }
inline std::int32_t FloorInt(long double x) { return static_cast<std::int32_t>(std::floor(x)); }
inline std::int32_t CeilInt(long double x) { return static_cast<std::int32_t>(std::ceil(x)); }
// The x87's square root is correctly rounded.
inline long double Sqrt(long double x) { return std::sqrt(x); }
// The one rounding of a value that is held as a double.
inline double HoldDouble(long double x) { return static_cast<double>(x); }

}  // namespace selvane
