// The frame step beside the literal frame over a timeline of clock
// readings: every result a frame leaves compared, frame by frame and canvas
// call by canvas call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "present/animation.h"
#include "tests/support/literal_frame.h"
#include "tests/support/recording_canvas.h"

namespace selvane {

inline bool SameGrid(const TColorGrid& a, const TColorGrid& b) { return std::memcmp(a.Cells, b.Cells, sizeof a.Cells) == 0; }

// The literal frame's paint request: its whole mirror stale.
inline void MarkLiteralStale(TScene& scene) {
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
inline void CompareFrames(std::uint32_t show, const std::vector<TStep>& steps) {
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

// Count readings, the first at show + first, then every `every` ms.
inline std::vector<TStep> Ticks(std::uint32_t show, std::int64_t first, int count, std::int64_t every) {
  std::vector<TStep> steps;
  for (int k = 0; k < count; ++k)
    steps.push_back({static_cast<std::uint32_t>(show + static_cast<std::uint64_t>(first + k * every))});
  return steps;
}

}  // namespace selvane
