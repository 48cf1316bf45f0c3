// The frame step against the literal frame over long timelines, frame by
// frame and canvas call by canvas call: thousands of phases of 1 ms ticks
// across the phase's wrap, a whole turn of the arms at 16 ms, irregular
// ticks with stars moving and repaints, random timelines through both clock
// boundaries, a clock running backwards, and a canvas failing part way.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

#include "tests/present/frame_comparison.h"
#include "tests/support/failing_canvas.h"

namespace selvane {
namespace {

TEST(FrameStep, OneMillisecondTicksAcrossThePhasesWrap) {
  // From 4.3 s after show time, past 5 s where the phase wraps to 0, to 5.5 s.
  CompareFrames(1000, Ticks(1000, 4300, 1200, 1));
}

TEST(FrameStep, SixteenMillisecondTicksOverAWholeTurnOfTheArms) {
  // Stars stand still at 16 ms a frame; the arms move on by 0.0032 a frame.
  CompareFrames(0, Ticks(0, 16, 330, 16));
}

TEST(FrameStep, IrregularTicksWithMovingStarsAndRepaints) {
  std::mt19937 random(4);
  std::vector<TStep> steps;
  std::int64_t at = 0;
  for (int k = 0; k < 400; ++k) {
    // Mostly short gaps; now and then a long one that moves the stars by
    // several steps, and a paint request between frames.
    at += random() % 10 == 0 ? random() % 3000 : random() % 160;
    TStep step{static_cast<std::uint32_t>(0xFFFF0000u + at)};
    step.Paint = random() % 23 == 0;
    steps.push_back(step);
  }
  CompareFrames(0xFFFF0000u, steps);
}

TEST(FrameStep, MatchesTheLiteralFrameOverRandomTimelines) {
  std::mt19937 random(20261215);
  struct Timeline {
    const char* What;
    std::uint32_t Show;
    int Frames;
    std::int64_t MaxGap;
  };
  const Timeline timelines[] = {
      {"irregular ticks through the signed clock limit", 0x7FFFF000u, 120, 200},
      {"irregular ticks through the clock's wrap", 0xFFFFF000u, 120, 200},
      {"long pauses", 12345, 30, 600000},
  };
  for (const Timeline& t : timelines) {
    SCOPED_TRACE(t.What);
    std::vector<TStep> steps;
    std::int64_t at = 0;
    for (int k = 0; k < t.Frames; ++k) {
      at += std::uniform_int_distribution<std::int64_t>(0, t.MaxGap)(random);
      TStep step{static_cast<std::uint32_t>(t.Show + static_cast<std::uint64_t>(at))};
      step.Paint = random() % 17 == 0;
      steps.push_back(step);
    }
    CompareFrames(t.Show, steps);
  }
}

TEST(FrameStep, AClockRunningBackwardsKeepsTheFramesOfTheLiteralFrame) {
  // Every frame a millisecond earlier than the one before: the phase goes
  // below zero and stays there, and the stars move away.
  CompareFrames(5000, Ticks(5000, -1, 400, -1));
  // Large steps back and forth.
  const std::int64_t jumps[] = {-2147483647, 16, -2147483647, -2147483647, 16, 100000, -7000000};
  std::vector<TStep> steps;
  std::int64_t at = 0;
  for (std::int64_t jump : jumps) {
    at += jump;
    steps.push_back({static_cast<std::uint32_t>(at)});
  }
  CompareFrames(0, steps);
}

TEST(FrameStep, ACanvasFailingPartWayLeavesTheSameMirror) {
  for (long failAt : {0L, 3L, 40L, 150L}) {
    SCOPED_TRACE(failAt);
    auto fast = ShownAnimation(0);
    auto slow = std::make_unique<TScene>();
    slow->Prepare();
    MarkLiteralStale(*slow);
    TRecordingCanvas fastRecord, slowRecord;
    TFailingCanvas fastCanvas(&fastRecord), slowCanvas(&slowRecord);
    std::uint32_t reading = 0;
    for (int k = 0; k < 30; ++k) {
      reading += k == 10 ? 280 : 16;
      if (k == 10 || k == 20) {
        fastCanvas.FailAt(failAt);
        slowCanvas.FailAt(failAt);
      }
      bool fastFailed = false, slowFailed = false;
      try {
        FrameTick(*fast, fastCanvas, reading);
      } catch (const std::runtime_error&) {
        fastFailed = true;
      }
      try {
        literal::FrameTick(*slow, slowCanvas, reading);
      } catch (const std::runtime_error&) {
        slowFailed = true;
      }
      ASSERT_EQ(fastFailed, slowFailed) << "frame " << k;
      ASSERT_EQ(fastRecord.Calls, slowRecord.Calls) << "frame " << k;
      ASSERT_TRUE(SameGrid(fast->Scene.ShownGrid, slow->ShownGrid)) << "frame " << k;
      ASSERT_EQ(fast->Scene.LastTime, slow->LastTime) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace selvane
