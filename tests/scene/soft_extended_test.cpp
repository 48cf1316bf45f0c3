// The software extended type against the x87, bit for bit: random operands
// over the whole format, a table of the hard cases, and every conversion.
// Built only where long double is the x87's, which is the reference.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "scene/soft_extended.h"
#include "scene/x87_extended.h"

namespace selvane {
namespace {

using TSoft = TSoftExtended;
using TLimits = std::numeric_limits<long double>;

// The x87 keeps the significand in the low 8 bytes, sign and exponent in the
// next 2; the soft type keeps the same two fields.
long double FromFields(std::uint16_t top, std::uint64_t significand) {
  long double x = 0;
  std::memcpy(&x, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &top, 2);
  return x;
}
std::uint16_t TopOf(long double x) {
  std::uint16_t top;
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
  return top;
}
std::uint64_t SignificandOf(long double x) {
  std::uint64_t significand;
  std::memcpy(&significand, &x, 8);
  return significand;
}
TSoft Soft(long double x) { return TSoft::FromEncoding(TopOf(x), SignificandOf(x)); }

std::string Show(std::uint16_t top, std::uint64_t significand) {
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%016" PRIx64, top, significand);
  return text;
}
std::string Show(long double x) { return Show(TopOf(x), SignificandOf(x)); }
std::string Show(TSoft x) { return Show(x.SignAndExponent(), x.Significand()); }

// Bits the same, or both NaN: the x87's choice among NaN payloads is not
// part of what frames depend on.
bool Same(long double expected, TSoft got) {
  if (std::isnan(expected)) return got.IsNaN();
  return TopOf(expected) == got.SignAndExponent() && SignificandOf(expected) == got.Significand();
}

// ---------------------------------------------------------------------------
// Random operands, drawn as bit patterns in shapes that reach every corner of
// the format: the whole exponent range with zeros, denormals, infinities and
// NaNs; pairs of near exponents (cancellation); pairs whose product or
// quotient lands at the bottom or top of the range; significands with few
// bits or long runs (ties and carries).

enum class TShape { WholeRange, NearExponents, RangeEdges, FewBits };

class TOperandSource {
 public:
  explicit TOperandSource(std::uint64_t seed) : Random(seed) {}

  std::uint64_t Bits() { return Random(); }
  int Uniform(int lo, int hi) { return lo + static_cast<int>(Random() % static_cast<std::uint64_t>(hi - lo + 1)); }

  // A value with the given biased exponent (clamped into the format), sign
  // and significand; biased 0 makes a denormal of the significand's low bits.
  static long double Make(bool negative, int biased, std::uint64_t significand) {
    if (biased <= 0) return FromFields(negative ? 0x8000 : 0, (significand >> 1) >> (biased < -62 ? 62 : -biased));
    if (biased >= 0x7FFF) return FromFields(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
    return FromFields(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased), significand | (std::uint64_t{1} << 63));
  }

  std::uint64_t Significand(bool fewBits) {
    if (!fewBits) return Bits();
    switch (Uniform(0, 3)) {
      case 0: {  // the top bit and a few others
        std::uint64_t s = std::uint64_t{1} << 63;
        for (int k = Uniform(0, 3); k > 0; --k) s |= std::uint64_t{1} << Uniform(0, 63);
        return s;
      }
      case 1:  // a run of ones from the top
        return ~std::uint64_t{0} << Uniform(0, 63);
      case 2:  // a run of ones under the top bit: 1.0111..1 carries on rounding
        return (std::uint64_t{1} << 63) | ((~std::uint64_t{0} >> 1) >> Uniform(0, 62) << Uniform(0, 8));
      default:  // a random head and a clean tail
        return Bits() >> Uniform(0, 63) << Uniform(0, 63);
    }
  }

  // Specials now and then, else a finite value of the given biased exponent.
  long double Value(int biased, bool fewBits) {
    const bool negative = Random() & 1;
    switch (Uniform(0, 99)) {
      case 0: return negative ? -0.0L : 0.0L;
      case 1: return Make(negative, 0, Bits());  // denormal
      case 2: return negative ? -TLimits::infinity() : TLimits::infinity();
      case 3: return FromFields(negative ? 0xFFFF : 0x7FFF, (std::uint64_t{3} << 62) | (Bits() >> 2));  // NaN
      default: return Make(negative, biased, Significand(fewBits));
    }
  }

  void Pair(TShape shape, long double& a, long double& b) {
    switch (shape) {
      case TShape::WholeRange:
        a = Value(Uniform(0, 0x7FFE), false);
        b = Value(Uniform(0, 0x7FFE), false);
        break;
      case TShape::NearExponents: {
        const int e = Uniform(-200, 0x7FFE + 200);  // some denormal and overflowing sums too
        a = Value(e, Uniform(0, 1) == 0);
        if (Uniform(0, 1) == 0) {
          // b shares a's high bits: a - b cancels most of them.
          const std::uint64_t mask = ~std::uint64_t{0} >> Uniform(1, 64 - 1);
          b = Make(Random() & 1, e + Uniform(-1, 1), SignificandOf(a) ^ (Bits() & mask));
        } else {
          b = Value(e + Uniform(-70, 70), Uniform(0, 1) == 0);
        }
        break;
      }
      case TShape::RangeEdges: {
        // Exponents whose sum or difference lands within 70 of either end of
        // the range; one of the four operations sits at the edge.
        const int ea = Uniform(1, 0x7FFE);
        const int target = Uniform(0, 1) == 0 ? Uniform(-70, 70) : Uniform(0x7FFF - 70, 0x7FFF + 2);
        const int eb = Uniform(0, 1) == 0 ? target - ea + 16383 : ea - target + 16383;
        a = Value(ea, Uniform(0, 1) == 0);
        b = Value(eb, Uniform(0, 1) == 0);
        break;
      }
      case TShape::FewBits:
        a = Value(Uniform(16383 - 100, 16383 + 100), true);
        b = Value(Uniform(16383 - 100, 16383 + 100), true);
        break;
    }
  }

 private:
  std::mt19937_64 Random;
};

struct TRandomCase {
  const char* Name;
  TShape Shape;
  long Pairs;
};

class TRandomOperands : public ::testing::TestWithParam<TRandomCase> {};

// Compares every operation on one pair; at most a few failures are reported
// per test, each with the operands' bits.
class TMismatches {
 public:
  bool Check(const char* op, long double a, long double b, long double expected, TSoft got) {
    if (Same(expected, got)) return true;
    if (++Count <= 10)
      ADD_FAILURE() << op << " of " << Show(a) << " and " << Show(b) << ": x87 " << Show(expected) << ", soft "
                    << Show(got);
    return false;
  }
  void CheckFlag(const char* op, long double a, long double b, bool expected, bool got) {
    if (expected == got) return;
    if (++Count <= 10) ADD_FAILURE() << op << " of " << Show(a) << " and " << Show(b) << ": x87 " << expected;
  }
  long Count = 0;
};

// The x87's quotient, division by zero included: the sanitizers' build
// would otherwise stop at the infinities the table asks for on purpose.
__attribute__((no_sanitize("float-divide-by-zero"))) long double X87Quotient(long double a, long double b) {
  return a / b;
}

void CheckPair(TMismatches& m, long double a, long double b) {
  const TSoft x = Soft(a), y = Soft(b);
  m.Check("+", a, b, a + b, x + y);
  m.Check("-", a, b, a - b, x - y);
  m.Check("*", a, b, a * b, x * y);
  m.Check("/", a, b, X87Quotient(a, b), x / y);
  const long double positive = std::fabs(a);
  m.Check("sqrt", a, a, std::sqrt(a), Sqrt(x));
  m.Check("sqrt", positive, positive, std::sqrt(positive), Sqrt(Soft(positive)));
  m.CheckFlag("==", a, b, a == b, x == y);
  m.CheckFlag("!=", a, b, a != b, x != y);
  m.CheckFlag("<", a, b, a < b, x < y);
  m.CheckFlag("<=", a, b, a <= b, x <= y);
  m.CheckFlag(">", a, b, a > b, x > y);
  m.CheckFlag(">=", a, b, a >= b, x >= y);
}

TEST_P(TRandomOperands, EveryOperationGivesTheX87Bits) {
  const TRandomCase& c = GetParam();
  TOperandSource source(0x5E1F'0000 + static_cast<std::uint64_t>(c.Shape));
  TMismatches mismatches;
  for (long i = 0; i < c.Pairs; ++i) {
    long double a = 0, b = 0;
    source.Pair(c.Shape, a, b);
    CheckPair(mismatches, a, b);
  }
  EXPECT_EQ(mismatches.Count, 0) << "of " << c.Pairs << " pairs";
}

// 20 million pairs in all, each through + - * /, two square roots and the six
// comparisons.
INSTANTIATE_TEST_SUITE_P(Shapes, TRandomOperands,
                         ::testing::Values(TRandomCase{"WholeRange", TShape::WholeRange, 5'000'000},
                                           TRandomCase{"NearExponents", TShape::NearExponents, 6'000'000},
                                           TRandomCase{"RangeEdges", TShape::RangeEdges, 5'000'000},
                                           TRandomCase{"FewBits", TShape::FewBits, 4'000'000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The hard cases, by name.

constexpr std::uint64_t Top = std::uint64_t{1} << 63;
const long double Ulp1 = std::ldexp(1.0L, -63);                       // the last place of 1
const long double MinNormal = TLimits::min();                         // 2^-16382
const long double MinDenormal = TLimits::denorm_min();                // 2^-16445
const long double MaxDenormal = FromFields(0, ~std::uint64_t{0} >> 1);  // just below MinNormal
const long double Max = TLimits::max();
const long double Inf = TLimits::infinity();
const long double NaN = TLimits::quiet_NaN();

TEST(SoftExtendedHardCases, RoundingSignedZerosRangeEndsAndSpecials) {
  struct Case {
    const char* What;
    long double A, B;
  };
  const Case cases[] = {
      {"tie to even, down", 1, Ulp1 / 2},
      {"tie to even, up", 1 + Ulp1, Ulp1 / 2},
      {"just over a tie", 1, Ulp1 / 2 + Ulp1 / 1024},
      {"tie below a power of two", 1, -Ulp1 / 4},
      {"a far smaller operand", 1, std::ldexp(1.0L, -200)},
      {"a difference just under a tie", 1 + Ulp1, std::ldexp(static_cast<long double>(Top + 1), -127)},
      {"a difference just over a tie", 1, std::ldexp(static_cast<long double>(Top - 1), -128)},
      {"carry into a new power of two", 2 - Ulp1, Ulp1},
      {"exact cancellation", 1.5L, 1.5L},
      {"cancellation of all but the last place", 1 + Ulp1, 1},
      {"denormal cancellation", MinNormal, MaxDenormal},
      {"signed zeros", 0.0L, -0.0L},
      {"negative zeros", -0.0L, -0.0L},
      {"zero and a value", -0.0L, 3},
      {"smallest normal halved", MinNormal, 2},
      {"smallest denormal halved: a tie to 0", MinDenormal, 2},
      {"smallest denormal times three halves: a tie to 2", MinDenormal, 1.5L},
      {"smallest denormal times three quarters", MinDenormal, 0.75L},
      {"denormals adding up to the smallest normal", MaxDenormal, MinDenormal},
      {"a quotient rounding up to the smallest normal", MinNormal, 1 + Ulp1},
      {"a product at the bottom of the denormals", std::ldexp(1.0L, -8300), std::ldexp(1.5L, -8146)},
      {"overflow", Max, 2},
      {"a tie at the top rounds up to infinity", Max, std::ldexp(1.0L, 16383 - 64)},
      {"the largest value stays", Max, 1},
      {"thirds", 1, 3},
      {"division by zero", -1, 0.0L},
      {"zero by zero", 0.0L, 0.0L},
      {"infinity minus infinity", Inf, Inf},
      {"infinity times zero", -Inf, 0.0L},
      {"infinity by infinity", Inf, -Inf},
      {"a value by infinity", -5, Inf},
      {"NaN first", NaN, 1},
      {"NaN second", 1, -NaN},
      {"two NaNs", NaN, -NaN},
      {"negative for the root", -2, 2},
      {"the root of a denormal", MinDenormal, 1},
      {"the root of the largest value", Max, 1},
      {"integers of 64 bits", 18446744073709551615.0L, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMismatches m;
    CheckPair(m, c.A, c.B);
    CheckPair(m, c.B, c.A);
    CheckPair(m, c.A, -c.B);
  }
}

// ---------------------------------------------------------------------------
// Conversions.

TEST(SoftExtendedConversions, IntegersAreExact) {
  std::mt19937_64 random(7);
  auto check = [](auto n) {
    EXPECT_TRUE(Same(static_cast<long double>(n), TSoft(n))) << n;
  };
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1} << 62, INT64_MIN, INT64_MAX}) check(n);
  for (std::uint64_t n : {std::uint64_t{0}, UINT64_MAX, UINT64_MAX - 1, std::uint64_t{1} << 63}) check(n);
  for (std::int32_t n : {INT32_MIN, INT32_MAX, -7, 0}) check(n);
  for (std::uint32_t n : {UINT32_MAX, 1u}) check(n);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random() >> (random() % 64);
    check(bits);
    check(static_cast<std::int64_t>(random()) >> (random() % 64));
    check(static_cast<std::int32_t>(bits));
    check(static_cast<std::uint32_t>(bits));
  }
}

TEST(SoftExtendedConversions, DoublesAreExact) {
  std::mt19937_64 random(11);
  auto check = [](double d) { EXPECT_TRUE(Same(static_cast<long double>(d), TSoft(d))) << std::bit_cast<std::uint64_t>(d); };
  for (double d : {0.0, -0.0, 1.0, 0.1, -0.3, 4.9e-324, -2.2250738585072009e-308, 2.2250738585072014e-308,
                   1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    check(d);
  for (int i = 0; i < 1'000'000; ++i) {
    std::uint64_t bits = random();
    if (i % 4 == 0) bits &= 0x800FFFFFFFFFFFFFu;  // denormals
    check(std::bit_cast<double>(bits));
  }
}

TEST(SoftExtendedConversions, ToDoubleRoundsOnceToNearestEven) {
  std::mt19937_64 random(13);
  int mismatches = 0;
  auto check = [&](long double x) {
    const double expected = static_cast<double>(x), got = HoldDouble(Soft(x));
    const bool same = std::isnan(expected) ? std::isnan(got)
                                           : std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(got);
    if (!same && ++mismatches <= 10) ADD_FAILURE() << Show(x) << ": x87 " << expected << ", soft " << got;
  };
  // Ties at the 53rd place, just off them, and a carry into the next power.
  for (std::uint64_t s : {Top | 0x400, Top | 0xC00, Top | 0x401, Top | 0x3FF, ~std::uint64_t{0}, Top | 0x800})
    for (int biased : {16383, 16383 - 1022, 16383 - 1023, 16383 - 1060, 16383 - 1074, 16383 - 1075, 16383 - 1076,
                       16383 + 1023, 16383 + 1024, 1, 0x7FFE})
      for (bool negative : {false, true}) check(TOperandSource::Make(negative, biased, s));
  for (long double x : {0.0L, -0.0L, Inf, -Inf, NaN, MinDenormal, Max}) check(x);
  TOperandSource source(17);
  for (int i = 0; i < 2'000'000; ++i) {
    // Around double's range (denormals, the top), and anywhere.
    const int biased = i % 3 == 0 ? source.Uniform(1, 0x7FFE) : 16383 + source.Uniform(-1140, 1030);
    std::uint64_t s = source.Bits();
    if (i % 5 == 0) s = (s & ~std::uint64_t{0xFFF}) | 0x400;  // a tie wherever the rounding falls
    check(TOperandSource::Make(random() & 1, biased, s));
  }
  EXPECT_EQ(mismatches, 0);
}

// Each rounding to an integer, on halves, negative halves, integers, values
// near the int32 and int64 limits, and random values. Outside the int32
// range the x87 stores its "integer indefinite"; RoundEven keeps the low 32
// bits of the 64-bit rounding, as lrintl with a 64-bit long does.
TEST(SoftExtendedConversions, RoundingToIntegers) {
  std::vector<long double> values = {0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, 2.5L, -2.5L, 0.49999999999999999994L,
                                     -0.49999999999999999994L, 1, -1, 3, -3, 1e-4000L, -1e-4000L,
                                     2147483647.5L, 2147483646.5L, -2147483648.5L, -2147483647.5L, 2147483648.0L,
                                     -2147483649.0L, 4294967296.5L, std::ldexp(1.0L, 62) + 0.5L,
                                     std::ldexp(1.0L, 63) - 0.5L, -std::ldexp(1.0L, 63), -std::ldexp(1.0L, 63) - 1,
                                     std::ldexp(1.0L, 63), 1e30L, -1e30L, Max, MinDenormal, -MinDenormal, Inf, -Inf, NaN};
  std::mt19937_64 random(19);
  for (int i = 0; i < 200000; ++i) {
    const long double whole = static_cast<long double>(static_cast<std::int64_t>(random()) >> (random() % 64));
    values.push_back(whole + (i % 2 == 0 ? 0.5L : std::ldexp(static_cast<long double>(random() >> 1), -63)));
  }
  // A conversion of a long double outside the int32 range is undefined in
  // C++, so there the expectation is the x87's indefinite, written out.
  auto int32 = [](long double whole, auto convert) {
    return whole >= -0x1p31L && whole < 0x1p31L ? convert() : std::numeric_limits<std::int32_t>::min();
  };
  for (long double x : values) {
    const TSoft s = Soft(x);
    SCOPED_TRACE(Show(x));
    EXPECT_EQ(RoundEven64(s), RoundEven64(x));
    EXPECT_EQ(RoundEven(s), RoundEven(x));
    EXPECT_EQ(TruncZero(s), int32(std::trunc(x), [&] { return TruncZero(x); }));
    EXPECT_EQ(FloorInt(s), int32(std::floor(x), [&] { return FloorInt(x); }));
    EXPECT_EQ(CeilInt(s), int32(std::ceil(x), [&] { return CeilInt(x); }));
    EXPECT_TRUE(Same(Floor(x), Floor(s))) << Show(Floor(s));
    if (HasFailure()) break;
  }
}

TEST(SoftExtendedConversions, PartsRoundTrip) {
  TOperandSource source(23);
  auto same = [](const TExtendedParts& p, const TExtendedParts& q) {
    return p.Kind == q.Kind && p.Negative == q.Negative && p.Exponent == q.Exponent && p.Significand == q.Significand;
  };
  for (int i = 0; i < 1'000'000; ++i) {
    const long double x = source.Value(source.Uniform(0, 0x7FFE), false);
    const TSoft s = Soft(x);
    const TExtendedParts p = PartsOf(x);
    ASSERT_TRUE(same(PartsOf(s), p)) << Show(x);
    ASSERT_TRUE(Same(RealFromParts(p), TSoft::FromParts(p))) << Show(x);
    if (!std::isnan(x)) {
      ASSERT_EQ(Show(TSoft::FromParts(p)), Show(s));
    }
    // Parts below and above the normal range, rounded or made infinite.
    TExtendedParts q = p;
    if (q.Kind != TExtendedParts::TKind::Finite) continue;
    q.Exponent = source.Uniform(ExtendedMinExponent - 70, ExtendedMinExponent + 2);
    if (i % 8 == 0) q.Exponent = source.Uniform(ExtendedMaxExponent - 1, ExtendedMaxExponent + 1);
    ASSERT_TRUE(Same(RealFromParts(q), TSoft::FromParts(q))) << q.Exponent << " " << q.Significand;
  }
}

// The constants exact.h names, and expressions mixing the soft type with
// ints and doubles, made at compile time where long double's are.
TEST(SoftExtendedConversions, ConstantsAndMixedExpressions) {
  constexpr TSoft pi = TSoft::Scaled(0xC90FDAA22168C235u, -62);
  constexpr TSoft turn = 2 * pi;
  constexpr TSoft mixed = (1 - pi / 4) * 0.5 + 3u;
  static_assert(turn > pi && pi < 4 && 3 < pi && mixed != 0);
  EXPECT_TRUE(Same(ExtendedValue(0xC90FDAA22168C235u, -62), pi));
  EXPECT_TRUE(Same(2 * ExtendedValue(0xC90FDAA22168C235u, -62), turn));
  EXPECT_TRUE(Same((1 - ExtendedValue(0xC90FDAA22168C235u, -62) / 4) * 0.5 + 3u, mixed));
  for (int exponent : {-16445, -16400, -16383, -16382, -1, 0, 63, 16320}) {
    EXPECT_TRUE(Same(ExtendedValue(0xB333333333333333u, exponent), TSoft::Scaled(0xB333333333333333u, exponent)))
        << exponent;
  }
}

}  // namespace
}  // namespace selvane
