// The constants behind the correctly rounded functions of extended_math.h,
// with the sizes of their tables. Generated with extended_math_tables.cpp by
// scripts/extended_math_tables.py; do not edit by hand. Each value is a run
// of 64-bit words, most significant first, cut off after its last word.
#pragma once

#include <cstdint>

namespace selvane::extended_math_tables {

// The widest working precision, in words: the constants are kept to it.
inline constexpr int MaxWords = 16;
// The bits of 2/pi after the binary point: enough to reduce the largest
// finite argument to the widest precision, with room for the deepest
// cancellation an argument of the format can cause.
inline constexpr int TwoOverPiWords = 280;
inline constexpr int AtanStepCount = 64;
inline constexpr int FastWords = 2;
inline constexpr int InverseFactorialCount = 40;
inline constexpr int OddReciprocalCount = 16;
inline constexpr int InverseSqrtSeedCount = 48;
inline constexpr int LogFactorialCount = 240;

extern const std::uint64_t TwoOverPi[TwoOverPiWords];
extern const std::uint64_t QuarterPi[MaxWords];                       // pi/4
extern const std::uint64_t AtanSteps[AtanStepCount + 1][MaxWords];    // atan(i/64)
// For the narrowest precision only: 1/n! for n >= 2 and 1/(2k+1) for k >= 1
// (the rows below those are zero and unused).
extern const std::uint64_t InverseFactorials[InverseFactorialCount + 1][FastWords];
extern const std::uint64_t OddReciprocals[OddReciprocalCount + 1][FastWords];
// 2^62 / sqrt(v) at the middle of each interval [i/64, (i+1)/64), i = 16..63.
extern const std::uint64_t InverseSqrtSeeds[InverseSqrtSeedCount];
extern const std::int16_t LogFactorials[LogFactorialCount + 1];       // floor(log2 n!)

}  // namespace selvane::extended_math_tables
