// What a frame costs, stage by stage, at typical elapsed times: 1 ms (the
// timer's interval), 16 ms (a display's refresh), 1 s and a pause of ten
// minutes; next to it the literal frame, the whole-grid operations and the
// start-up of a scene.
//
// Each stage is timed within whole frames, so it meets the state that the
// frames before it left, as in the window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "present/animation.h"
#include "tests/support/literal_frame.h"
#include "tools/pixel_canvas.h"

using namespace selvane;

namespace {

using TClock = std::chrono::steady_clock;

std::unique_ptr<TAnimation> RunningAnimation(std::int32_t elapsed, TPaintCanvas& canvas, std::uint32_t& reading) {
  auto animation = ShownAnimation(reading);
  // A few frames first, so the first frame's full repaint is behind.
  for (int k = 0; k < 3; ++k) FrameTick(*animation, canvas, reading += elapsed);
  return animation;
}

enum class TStage { Disc, Stars, Presenter };

// One frame as FrameTick makes it once its record is known, timing one of
// its stages.
double TimedFrame(TAnimation& animation, TPaintCanvas& canvas, std::uint32_t reading, TStage stage) {
  TScene& scene = animation.Scene;
  scene.NowTime = static_cast<std::int32_t>(reading);
  const std::int32_t elapsed = ElapsedMs(scene.NowTime, scene.LastTime);
  scene.Phase = AdvancePhase(scene.Phase, elapsed);
  TChangedCells& changed = animation.Changed;
  double seconds = 0;
  auto timed = [&](TStage which, auto&& work) {
    if (which != stage) return work();
    const auto start = TClock::now();
    work();
    seconds = std::chrono::duration<double>(TClock::now() - start).count();
  };
  timed(TStage::Disc, [&] { ComposeDisc(scene, animation.Cache, changed); });
  timed(TStage::Stars, [&] { ComposeStars(scene, animation.Cache, StarStep(elapsed), changed); });
  timed(TStage::Presenter, [&] { PresentChanges(scene.WorkGrid, scene.ShownGrid, TComposed::Changes, changed, animation.Mirror, canvas); });
  scene.LastTime = scene.NowTime;
  return seconds;
}

// The benchmark's time is the mean, which a busy machine's preemption of a
// microsecond stage can swamp; the median of the frames is reported beside it.
void StageBenchmark(benchmark::State& state, TStage stage) {
  const auto elapsed = static_cast<std::int32_t>(state.range(0));
  TNullCanvas canvas;
  std::uint32_t reading = 0;
  auto animation = RunningAnimation(elapsed, canvas, reading);
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const double seconds = TimedFrame(*animation, canvas, reading += elapsed, stage);
    state.SetIterationTime(seconds);
    samples.push_back(seconds);
  }
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
}

void BM_DiscAndArms(benchmark::State& state) { StageBenchmark(state, TStage::Disc); }
void BM_Stars(benchmark::State& state) { StageBenchmark(state, TStage::Stars); }
void BM_Presenter(benchmark::State& state) { StageBenchmark(state, TStage::Presenter); }

void BM_WholeFrame(benchmark::State& state) {
  const auto elapsed = static_cast<std::int32_t>(state.range(0));
  TNullCanvas canvas;
  std::uint32_t reading = 0;
  auto animation = RunningAnimation(elapsed, canvas, reading);
  std::int64_t runs = 0;
  for (auto _ : state) runs += FrameTick(*animation, canvas, reading += elapsed).Runs;
  state.counters["runs/frame"] = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kAvgIterations);
}

void BM_LiteralFrame(benchmark::State& state) {
  const auto elapsed = static_cast<std::int32_t>(state.range(0));
  TNullCanvas canvas;
  std::uint32_t reading = 0;
  auto animation = ShownAnimation(reading);
  TScene* scene = &animation->Scene;
  for (int k = 0; k < 3; ++k) literal::FrameTick(*scene, canvas, reading += elapsed);
  for (auto _ : state) literal::FrameTick(*scene, canvas, reading += elapsed);
}

// The operations that rewrite or compare the whole grid, as a frame after a
// repaint or a test calls them.
void BM_DrawGalaxyWholeGrid(benchmark::State& state) {
  auto scene = std::make_unique<TScene>();
  scene->Prepare();
  double phase = 0;
  for (auto _ : state) {
    scene->Phase = phase;
    phase = AdvancePhase(phase, 16);
    scene->DrawGalaxy();
  }
}

void BM_PresentFrameAfterRepaint(benchmark::State& state) {
  TNullCanvas canvas;
  std::uint32_t reading = 0;
  auto animation = RunningAnimation(16, canvas, reading);
  for (auto _ : state) {
    MarkShownStale(*animation);
    PresentFrame(animation->Scene.WorkGrid, animation->Scene.ShownGrid, canvas);
  }
}

// Show time to the first frame drawn: the scene made and prepared (star table
// and arm thresholds), and its first frame, which repaints the whole window. The
// memory comes back to the allocator between iterations, so what the system
// charges for fresh pages is not in this figure.
void BM_StartUp(benchmark::State& state) {
  TNullCanvas canvas;
  for (auto _ : state) {
    auto animation = ShownAnimation(0);
    FrameTick(*animation, canvas, 16);
    benchmark::DoNotOptimize(animation->Scene.ShownGrid.Cells[0][0]);
  }
}

// 1 ms, 16 ms, 1 s and a pause of ten minutes and 0.7 s (a pause of a whole
// number of five-second periods would bring the arms back where they were).
constexpr int ElapsedTimes[] = {1, 16, 1000, 600700};

void Elapsed(benchmark::internal::Benchmark* b) {
  for (int ms : ElapsedTimes) b->Arg(ms);
  b->ArgName("elapsed_ms");
}

// A stage timed inside whole frames runs a fixed number of frames: a stage
// that costs little next to its frame would otherwise take many frames to
// gather the benchmark's minimum time.
void RegisterStage(const char* name, void (*stage)(benchmark::State&)) {
  for (int ms : ElapsedTimes)
    benchmark::RegisterBenchmark(name, stage)
        ->Arg(ms)
        ->ArgName("elapsed_ms")
        ->UseManualTime()
        ->Iterations(ms >= 1000 ? 2000 : 20000)
        ->Unit(benchmark::kMicrosecond);
}

const int Registered = [] {
  RegisterStage("BM_DiscAndArms", BM_DiscAndArms);
  RegisterStage("BM_Stars", BM_Stars);
  RegisterStage("BM_Presenter", BM_Presenter);
  return 0;
}();

}  // namespace

BENCHMARK(BM_WholeFrame)->Apply(Elapsed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiteralFrame)->Arg(16)->ArgName("elapsed_ms")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGalaxyWholeGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFrameAfterRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);
