// The frame step against the literal frame, frame by frame and canvas call by
// canvas call: over long pauses and a clock going back, with the phase, the
// star table and the grids changed between frames, and two animations side
// by side. (The long timelines are
// frame_step_reference_test.cpp's.)
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>

#include "present/animation.h"
#include "tests/present/frame_comparison.h"
#include "tests/support/recording_canvas.h"

namespace selvane {
namespace {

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
