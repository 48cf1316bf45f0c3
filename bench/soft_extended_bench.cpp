// What an operation of the software extended type costs next to the x87's
// own: + - * /, square root, the rounding to a double and a truncation, each
// on a stream of operands like the scene's (values of moderate size, no
// specials), so that one timing is one operation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "scene/soft_extended.h"
#include "scene/x87_extended.h"

using namespace selvane;

namespace {

constexpr int Count = 4096;

template <class TValue>
std::vector<TValue> Operands(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> any(-1000, 1000);
  std::vector<TValue> values;
  for (int i = 0; i < Count; ++i) {
    // A double widened, then given low bits of its own by a division.
    const double d = any(random);
    values.push_back(TValue(d) / TValue(7));
  }
  return values;
}

template <class TValue, class TOp>
void Binary(benchmark::State& state, TOp op) {
  const auto a = Operands<TValue>(1), b = Operands<TValue>(2);
  int i = 0;
  for (auto _ : state) {
    TValue r = op(a[i], b[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (Count - 1);
  }
}

template <class TValue, class TOp>
void Unary(benchmark::State& state, TOp op) {
  const auto a = Operands<TValue>(3);
  int i = 0;
  for (auto _ : state) {
    auto r = op(a[i] < TValue(0) ? -a[i] : a[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (Count - 1);
  }
}

template <class TValue>
void Add(benchmark::State& s) { Binary<TValue>(s, [](TValue x, TValue y) { return x + y; }); }
template <class TValue>
void Subtract(benchmark::State& s) { Binary<TValue>(s, [](TValue x, TValue y) { return x - y; }); }
template <class TValue>
void Multiply(benchmark::State& s) { Binary<TValue>(s, [](TValue x, TValue y) { return x * y; }); }
template <class TValue>
void Divide(benchmark::State& s) { Binary<TValue>(s, [](TValue x, TValue y) { return x / y; }); }
template <class TValue>
void SquareRoot(benchmark::State& s) { Unary<TValue>(s, [](TValue x) { return Sqrt(x); }); }
template <class TValue>
void ToDouble(benchmark::State& s) { Unary<TValue>(s, [](TValue x) { return HoldDouble(x); }); }
template <class TValue>
void Truncate(benchmark::State& s) { Unary<TValue>(s, [](TValue x) { return TruncZero(x); }); }

}  // namespace

BENCHMARK(Add<long double>);
BENCHMARK(Add<TSoftExtended>);
BENCHMARK(Subtract<long double>);
BENCHMARK(Subtract<TSoftExtended>);
BENCHMARK(Multiply<long double>);
BENCHMARK(Multiply<TSoftExtended>);
BENCHMARK(Divide<long double>);
BENCHMARK(Divide<TSoftExtended>);
BENCHMARK(SquareRoot<long double>);
BENCHMARK(SquareRoot<TSoftExtended>);
BENCHMARK(ToDouble<long double>);
BENCHMARK(ToDouble<TSoftExtended>);
BENCHMARK(Truncate<long double>);
BENCHMARK(Truncate<TSoftExtended>);
