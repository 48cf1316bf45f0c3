#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

#include "frame_tick.h"
#include "literal_frame.h"
#include "pixel_canvas.h"
#include "presenter.h"
#include "recording_canvas.h"
#include "shown_scene.h"

namespace selvane {
namespace {

TEST(FrameTick, OneFrameInOrder) {
  auto scene = ShownScene(static_cast<std::uint32_t>(-3));
  TRecordingCanvas canvas;
  const TFrameReport report = FrameTick(*scene, canvas, 7);  // through the clock's wrap
  EXPECT_EQ(report.Elapsed, 10);
  EXPECT_EQ(scene->Phase, 0.002);
  EXPECT_EQ(scene->NowTime, 7);
  EXPECT_EQ(scene->LastTime, 7);
  EXPECT_EQ(report.Runs * 2, static_cast<int>(canvas.Calls.size()));
  EXPECT_EQ(0, std::memcmp(scene->ShownGrid.Cells, scene->WorkGrid.Cells, sizeof scene->WorkGrid.Cells));
}

TEST(FrameTick, AcrossTheSignedClockLimit) {
  // The signed readings step from 2^31 - 1 to -2^31: the true elapsed time.
  auto scene = ShownScene(0x7FFFFF00u);
  TNullCanvas canvas;
  const TFrameReport report = FrameTick(*scene, canvas, 0x80000100u);
  EXPECT_EQ(report.Elapsed, 512);
  EXPECT_EQ(scene->LastTime, static_cast<std::int32_t>(0x80000100u));
  EXPECT_EQ(scene->Phase, AdvancePhase(0, 512));
}

class FailingCanvas final : public TPaintCanvas {
 public:
  int FillsLeft;
  explicit FailingCanvas(int fills) : FillsLeft(fills) {}
  void SetBrushColor(TColor) override {}
  void FillRect(const TRect&) override {
    if (FillsLeft-- == 0) throw std::runtime_error("no drawing context");
  }
};

TEST(FrameTick, ACanvasErrorEndsTheFrameBeforeTheClockMovesOn) {
  auto scene = ShownScene(1000);
  FailingCanvas canvas(5);
  EXPECT_THROW(FrameTick(*scene, canvas, 1100), std::runtime_error);
  EXPECT_EQ(scene->LastTime, 1000);
  EXPECT_EQ(scene->NowTime, 1100);
  TRecordingCanvas next;
  EXPECT_EQ(FrameTick(*scene, next, 1200).Elapsed, 200);  // covers both frames
}

// Drives the production frame step and the literal one over the same
// readings, with paint requests in between, and checks that every frame, every
// canvas call agree.
void CompareTimeline(std::uint32_t show, const std::vector<std::int64_t>& offsets,
                     const std::vector<bool>& paintBefore) {
  auto fast = ShownScene(show), slow = ShownScene(show);
  TRecordingCanvas fastCalls, slowCalls;
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    if (paintBefore[k]) {
      MarkShownStale(*fast);
      MarkShownStale(*slow);
    }
    const auto reading = static_cast<std::uint32_t>(show + static_cast<std::uint64_t>(offsets[k]));
    fastCalls.Calls.clear();
    slowCalls.Calls.clear();
    const auto report = FrameTick(*fast, fastCalls, reading);
    const auto runs = literal::FrameTick(*slow, slowCalls, reading);
    ASSERT_EQ(report.Runs, runs) << "frame " << k;
    ASSERT_EQ(fastCalls.Calls, slowCalls.Calls) << "frame " << k;
    ASSERT_EQ(fast->Phase, slow->Phase) << "frame " << k;
    ASSERT_EQ(0, std::memcmp(fast->Stars, slow->Stars, sizeof fast->Stars)) << "frame " << k;
  }
}

TEST(FrameTick, MatchesTheLiteralFrameOverTimelines) {
  std::mt19937 random(20261215);
  struct Timeline {
    const char* What;
    std::uint32_t Show;
    int Frames;
    std::int64_t MaxGap;
  };
  const Timeline timelines[] = {
      {"a steady 16 ms", 0, 120, 16},
      {"irregular ticks through the signed clock limit", 0x7FFFF000u, 120, 200},
      {"irregular ticks through the clock's wrap", 0xFFFFF000u, 120, 200},
      {"long pauses", 12345, 30, 600000},
  };
  for (const Timeline& t : timelines) {
    SCOPED_TRACE(t.What);
    std::vector<std::int64_t> offsets;
    std::vector<bool> paints;
    std::int64_t at = 0;
    for (int k = 0; k < t.Frames; ++k) {
      at += t.MaxGap == 16 ? 16 : std::uniform_int_distribution<std::int64_t>(0, t.MaxGap)(random);
      offsets.push_back(at);
      paints.push_back(random() % 17 == 0);
    }
    CompareTimeline(t.Show, offsets, paints);
  }
}

}  // namespace
}  // namespace selvane
