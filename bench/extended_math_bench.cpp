// The correctly rounded functions against the C library's long double ones
// over the kinds of argument the scene gives them: the arm wave's cosines
// (|x| < 50), the arc tangents of small integer points and the arc cosines
// of wave thresholds. Each benchmark cycles through a fixed set of
// arguments; the wide precisions are timed on their own, as the rare
// arguments that need them would meet them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "scene/arm_shade.h"
#include "scene/extended_math.h"

namespace {

using selvane::Real;

constexpr int ArgumentCount = 4096;

std::vector<Real> WaveArguments() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> angle(-3.2, 3.2), phase(0.0, 1.0);
  std::vector<Real> x;
  for (int i = 0; i < ArgumentCount; ++i)
    x.push_back(static_cast<Real>(angle(random)) * 6 - selvane::FullTurn * static_cast<Real>(phase(random)));
  return x;
}

std::vector<std::pair<Real, Real>> IntegerPoints() {
  std::mt19937_64 random(8);
  std::vector<std::pair<Real, Real>> p;
  while (p.size() < ArgumentCount) {
    const int u = static_cast<int>(random() % 161) - 80, v = static_cast<int>(random() % 161) - 80;
    if (u * u + v * v <= 6400 && (u != 0 || v != 0)) p.emplace_back(v, u);
  }
  return p;
}

std::vector<Real> Thresholds() {
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> w(-1.0, 1.0);
  std::vector<Real> x;
  for (int i = 0; i < ArgumentCount; ++i) {
    const double high = w(random);
    x.push_back((static_cast<Real>(std::nextafter(high, -2.0)) + static_cast<Real>(high)) / 2);
  }
  return x;
}

template <class F>
void Unary(benchmark::State& state, const std::vector<Real>& args, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(args[i]));
    i = (i + 1) % args.size();
  }
}

template <class F>
void Binary(benchmark::State& state, const std::vector<std::pair<Real, Real>>& args, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(args[i].first, args[i].second));
    i = (i + 1) % args.size();
  }
}

const std::vector<Real> Wave = WaveArguments();
const std::vector<std::pair<Real, Real>> Points = IntegerPoints();
const std::vector<Real> Waves = Thresholds();

void BM_Cos(benchmark::State& s) { Unary(s, Wave, [](Real x) { return selvane::Cos(x); }); }
void BM_GlibcCosl(benchmark::State& s) { Unary(s, Wave, [](Real x) { return cosl(x); }); }
void BM_Sin(benchmark::State& s) { Unary(s, Wave, [](Real x) { return selvane::Sin(x); }); }
void BM_Atan2(benchmark::State& s) { Binary(s, Points, [](Real y, Real x) { return selvane::Atan2(y, x); }); }
void BM_GlibcAtan2l(benchmark::State& s) { Binary(s, Points, [](Real y, Real x) { return atan2l(y, x); }); }
void BM_Acos(benchmark::State& s) { Unary(s, Waves, [](Real x) { return selvane::Acos(x); }); }
void BM_GlibcAcosl(benchmark::State& s) { Unary(s, Waves, [](Real x) { return acosl(x); }); }

// One level alone: 0 is the quick path, 1 to 4 the wider ones.
void BM_CosLevel(benchmark::State& s) {
  const int level = static_cast<int>(s.range(0));
  Unary(s, Wave, [level](Real x) { return selvane::CosAtLevel(x, level).Value; });
}
void BM_Atan2Level(benchmark::State& s) {
  const int level = static_cast<int>(s.range(0));
  Binary(s, Points, [level](Real y, Real x) { return selvane::Atan2AtLevel(y, x, level).Value; });
}
void BM_AcosLevel(benchmark::State& s) {
  const int level = static_cast<int>(s.range(0));
  Unary(s, Waves, [level](Real x) { return selvane::AcosAtLevel(x, level).Value; });
}

// Cosines of arguments far out, as a clock that runs backwards can give.
void BM_CosHuge(benchmark::State& s) {
  std::vector<Real> x;
  for (int i = 0; i < 64; ++i) x.push_back(std::ldexp(static_cast<Real>(1.2345 + i), 40 + 250 * i));
  Unary(s, x, [](Real v) { return selvane::Cos(v); });
}

BENCHMARK(BM_Cos);
BENCHMARK(BM_GlibcCosl);
BENCHMARK(BM_Sin);
BENCHMARK(BM_Atan2);
BENCHMARK(BM_GlibcAtan2l);
BENCHMARK(BM_Acos);
BENCHMARK(BM_GlibcAcosl);
BENCHMARK(BM_CosLevel)->DenseRange(1, 4);
BENCHMARK(BM_Atan2Level)->DenseRange(1, 4);
BENCHMARK(BM_AcosLevel)->DenseRange(1, 4);
BENCHMARK(BM_CosHuge);

}  // namespace
