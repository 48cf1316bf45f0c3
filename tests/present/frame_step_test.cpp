// The frame step against the literal frame, frame by frame and canvas call by
// canvas call: over thousands of phases of 1 ms ticks, across the phase's
// wrap, with stars moving and standing, over long pauses, a clock going back
// and repaints, with the phase and the star table changed between frames, and
// through a canvas that fails part way.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>

#include "present/animation.h"
#include "tests/support/failing_canvas.h"
#include "tests/reference/literal_frame.h"
#include "tests/support/recording_canvas.h"

namespace selvane {
namespace {

bool SameGrid(const TColorGrid& a, const TColorGrid& b) { return std::memcmp(a.Cells, b.Cells, sizeof a.Cells) == 0; }

// The literal frame's paint request: its whole mirror stale.
void MarkLiteralStale(TScene& scene) {
  for (auto& row : scene.ShownGrid.Cells)
    for (TColor& cell : row) cell = StaleColor;
}

// One timeline step: a clock reading, and what happens to both scenes before it.
struct TStep {
  std::uint32_t Reading;
  std::function<void(TScene&)> Before = {};  // may be empty
  bool Paint = false;                         // a paint request before the frame
  // Before changes what the frame step keeps a record of (the star table, the
  // grids): it is told to forget its record.
  bool Forget = false;
};

// Runs the same steps through the frame step and the literal frame and checks
// every result a frame leaves.
void CompareFrames(std::uint32_t show, const std::vector<TStep>& steps) {
  auto fast = ShownAnimation(show);
  ASSERT_TRUE(fast->Cache.Thresholds.Ready);
  auto slow = std::make_unique<TScene>();
  slow->Prepare();
  slow->LastTime = static_cast<std::int32_t>(show);
  MarkLiteralStale(*slow);
  TRecordingCanvas fastCalls, slowCalls;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const TStep& step = steps[k];
    if (step.Before) {
      step.Before(fast->Scene);
      step.Before(*slow);
    }
    if (step.Forget) {
      fast->Cache.Forget();
      fast->Mirror.Forget();
    }
    if (step.Paint) {
      MarkShownStale(*fast);
      MarkLiteralStale(*slow);
    }
    fastCalls.Calls.clear();
    slowCalls.Calls.clear();
    const TFrameReport report = FrameTick(*fast, fastCalls, step.Reading);
    const TFrameReport expected = literal::FrameTick(*slow, slowCalls, step.Reading);
    const TScene& scene = fast->Scene;
    ASSERT_EQ(report.Runs, expected.Runs) << "frame " << k;
    ASSERT_EQ(report.Phase, expected.Phase) << "frame " << k;
    ASSERT_EQ(report.Reading, expected.Reading) << "frame " << k;
    ASSERT_EQ(report.Elapsed, expected.Elapsed) << "frame " << k;
    ASSERT_EQ(fastCalls.Calls, slowCalls.Calls) << "frame " << k;
    ASSERT_EQ(scene.Phase, slow->Phase) << "frame " << k;
    ASSERT_TRUE(SameGrid(scene.WorkGrid, slow->WorkGrid)) << "frame " << k;
    ASSERT_TRUE(SameGrid(scene.ShownGrid, slow->ShownGrid)) << "frame " << k;
    ASSERT_EQ(0, std::memcmp(scene.Stars, slow->Stars, sizeof scene.Stars)) << "frame " << k;
    ASSERT_EQ(scene.LastTime, slow->LastTime);
  }
}

std::vector<TStep> Ticks(std::uint32_t show, std::int64_t first, int count, std::int64_t every) {
  std::vector<TStep> steps;
  for (int k = 0; k < count; ++k)
    steps.push_back({static_cast<std::uint32_t>(show + static_cast<std::uint64_t>(first + k * every))});
  return steps;
}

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

TEST(FrameStep, LongPausesAndAClockGoingBack) {
  const std::int64_t pauses[] = {0, 60000, 1, 3600000, 49, 51, 86400000, 16, 7, -2500, -1, 5000, 600000,
                                 1234567, 0, 999, 2147483000, 16, 16};
  std::vector<TStep> steps;
  std::int64_t at = 0;
  for (std::int64_t pause : pauses) {
    at += pause;
    steps.push_back({static_cast<std::uint32_t>(12345 + at)});
  }
  CompareFrames(12345, steps);
}

TEST(FrameStep, PhaseAndStarsChangedBetweenFrames) {
  std::vector<TStep> steps = Ticks(500, 16, 60, 16);
  steps[5].Before = [](TScene& s) { s.Phase = 0.999999999999; };
  steps[9].Before = [](TScene& s) { s.Phase = 0; };
  steps[14].Before = [](TScene& s) { s.Phase = -0.25; };  // left alone by the advance
  steps[17].Before = [](TScene& s) { s.Phase = 0.5; };
  steps[19].Before = [](TScene& s) { s.Phase = -3e6; };  // beyond what the thresholds decide
  steps[20].Before = [](TScene& s) { s.Phase = 0.25; };
  steps[21] = {steps[21].Reading, [](TScene& s) { s.Stars[1194].Color = RGB(1, 2, 3); }, false, true};
  steps[25] = {steps[25].Reading, [](TScene& s) { s.Stars[7].X = -s.Stars[7].X; }, false, true};
  steps[29] = {steps[29].Reading, [](TScene& s) { s.Stars[916].Z = 0; }, false, true};  // wraps even with step 0
  steps[33] = {steps[33].Reading,
               [](TScene& s) {
                 for (int i = 1; i <= StarCount; ++i) s.Stars[i].Z = s.Stars[i].Z / 2 + 1;
               },
               false, true};
  steps[40] = {steps[40].Reading, [](TScene& s) { s.Phase = 0.3; }, true};
  CompareFrames(500, steps);
}

TEST(FrameStep, DirectWritesToTheGridsAndTheScenesOwnOperations) {
  std::vector<TStep> steps = Ticks(0, 16, 12, 16);
  steps[4] = {steps[4].Reading,
              [](TScene& s) {
                s.WorkGrid(0, 30) = RGB(9, 9, 9);
                s.ShownGrid(-150, 3) = RGB(1, 1, 1);
              },
              false, true};
  steps[8] = {steps[8].Reading,
              [](TScene& s) {
                s.DrawGalaxy();
                s.PlotStar(100, 100, RGB(200, 0, 0));
              },
              false, true};
  CompareFrames(0, steps);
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

TEST(FrameStep, TwoScenesSideBySideGiveTheFramesOfOneAlone) {
  auto alone = ShownAnimation(0), first = ShownAnimation(0), second = ShownAnimation(777);
  TRecordingCanvas aloneCalls, firstCalls, secondCalls;
  std::mt19937 random(9);
  std::uint32_t a = 0, b = 777;
  for (int k = 0; k < 300; ++k) {
    a += random() % 120;
    b += random() % 3000;
    FrameTick(*alone, aloneCalls, a);
    FrameTick(*first, firstCalls, a);
    if (k % 50 == 0) MarkShownStale(*second);
    FrameTick(*second, secondCalls, b);
  }
  EXPECT_EQ(aloneCalls.Calls, firstCalls.Calls);
  EXPECT_TRUE(SameGrid(alone->Scene.WorkGrid, first->Scene.WorkGrid));
}

}  // namespace
}  // namespace selvane
