// The frame step against the literal frame, frame by frame and canvas call by
// canvas call: over thousands of phases of 1 ms ticks, across the phase's
// wrap, with stars moving and standing, over long pauses and repaints, with
// the phase and the star table changed between frames, and through a canvas
// that fails part way.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>

#include "frame_tick.h"
#include "literal_frame.h"
#include "presenter.h"
#include "recording_canvas.h"
#include "shown_scene.h"

namespace selvane {
namespace {

bool SameGrid(const TColorGrid& a, const TColorGrid& b) { return std::memcmp(a.Cells, b.Cells, sizeof a.Cells) == 0; }

// One timeline step: a clock reading, and what happens to both scenes before it.
struct TStep {
  std::uint32_t Reading;
  std::function<void(TScene&)> Before;  // may be empty
};

// Runs the same steps through the frame step and the literal frame and checks
// every result a frame leaves.
void CompareFrames(std::uint32_t show, const std::vector<TStep>& steps) {
  ASSERT_TRUE(ShownScene(show)->Arms.Ready);
  auto fast = ShownScene(show), slow = ShownScene(show);
  TRecordingCanvas fastCalls, slowCalls;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].Before) {
      steps[k].Before(*fast);
      steps[k].Before(*slow);
    }
    fastCalls.Calls.clear();
    slowCalls.Calls.clear();
    const TFrameReport report = FrameTick(*fast, fastCalls, steps[k].Reading);
    const std::int32_t runs = literal::FrameTick(*slow, slowCalls, steps[k].Reading);
    ASSERT_EQ(report.Runs, runs) << "frame " << k;
    ASSERT_EQ(fastCalls.Calls, slowCalls.Calls) << "frame " << k;
    ASSERT_EQ(fast->Phase, slow->Phase) << "frame " << k;
    ASSERT_TRUE(SameGrid(fast->WorkGrid, slow->WorkGrid)) << "frame " << k;
    ASSERT_TRUE(SameGrid(fast->ShownGrid, slow->ShownGrid)) << "frame " << k;
    ASSERT_EQ(0, std::memcmp(fast->Stars, slow->Stars, sizeof fast->Stars)) << "frame " << k;
    ASSERT_EQ(fast->LastTime, slow->LastTime);
  }
}

std::vector<TStep> Ticks(std::uint32_t show, std::int64_t first, int count, std::int64_t every) {
  std::vector<TStep> steps;
  for (int k = 0; k < count; ++k)
    steps.push_back({static_cast<std::uint32_t>(show + static_cast<std::uint64_t>(first + k * every)), {}});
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
    TStep step{static_cast<std::uint32_t>(0xFFFF0000u + at), {}};
    if (random() % 23 == 0) step.Before = [](TScene& s) { MarkShownStale(s); };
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
    steps.push_back({static_cast<std::uint32_t>(12345 + at), {}});
  }
  CompareFrames(12345, steps);
}

TEST(FrameStep, PhaseAndStarsChangedBetweenFrames) {
  std::vector<TStep> steps = Ticks(500, 16, 60, 16);
  steps[5].Before = [](TScene& s) { s.Phase = 0.999999999999; };
  steps[9].Before = [](TScene& s) { s.Phase = 0; };
  steps[14].Before = [](TScene& s) { s.Phase = -0.25; };  // left alone by the advance: shaded in full
  steps[17].Before = [](TScene& s) { s.Phase = 0.5; };
  steps[21].Before = [](TScene& s) { s.Stars[1194].Color = RGB(1, 2, 3); };
  steps[25].Before = [](TScene& s) { s.Stars[7].X = -s.Stars[7].X; };
  steps[29].Before = [](TScene& s) { s.Stars[916].Z = 0; };  // wraps even with step 0
  steps[33].Before = [](TScene& s) {
    for (int i = 1; i <= StarCount; ++i) s.Stars[i].Z = s.Stars[i].Z / 2 + 1;
  };
  steps[40].Before = [](TScene& s) {
    s.Phase = 0.3;
    MarkShownStale(s);
  };
  CompareFrames(500, steps);
}

TEST(FrameStep, DirectWritesToTheGridsAfterForgetGrids) {
  std::vector<TStep> steps = Ticks(0, 16, 12, 16);
  steps[4].Before = [](TScene& s) {
    s.WorkGrid(0, 30) = RGB(9, 9, 9);
    s.ShownGrid(-150, 3) = RGB(1, 1, 1);
    s.ForgetGrids();
  };
  steps[8].Before = [](TScene& s) {
    s.DrawGalaxy();  // the named operations keep the frame step's record true themselves
    s.PlotStar(100, 100, RGB(200, 0, 0));
  };
  CompareFrames(0, steps);
}

// A canvas that records its calls and fails at one fill, as a window whose
// drawing context cannot be had.
class TFailingCanvas final : public TPaintCanvas {
 public:
  TRecordingCanvas Record;
  long FailAt = -1;
  void SetBrushColor(TColor color) override { Record.SetBrushColor(color); }
  void FillRect(const TRect& rect) override {
    if (FailAt-- == 0) throw std::runtime_error("no drawing context");
    Record.FillRect(rect);
  }
};

TEST(FrameStep, ACanvasFailingPartWayLeavesTheSameMirror) {
  for (long failAt : {0L, 3L, 40L, 150L}) {
    SCOPED_TRACE(failAt);
    auto fast = ShownScene(0), slow = ShownScene(0);
    TFailingCanvas fastCanvas, slowCanvas;
    std::uint32_t reading = 0;
    for (int k = 0; k < 30; ++k) {
      reading += k == 10 ? 280 : 16;
      if (k == 10 || k == 20) fastCanvas.FailAt = slowCanvas.FailAt = failAt;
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
      ASSERT_EQ(fastCanvas.Record.Calls, slowCanvas.Record.Calls) << "frame " << k;
      ASSERT_TRUE(SameGrid(fast->ShownGrid, slow->ShownGrid)) << "frame " << k;
      ASSERT_EQ(fast->LastTime, slow->LastTime) << "frame " << k;
    }
  }
}

TEST(FrameStep, TwoScenesSideBySideGiveTheFramesOfOneAlone) {
  auto alone = ShownScene(0), first = ShownScene(0), second = ShownScene(777);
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
  EXPECT_TRUE(SameGrid(alone->WorkGrid, first->WorkGrid));
}

}  // namespace
}  // namespace selvane
