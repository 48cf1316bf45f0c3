// One frame's path from the clock reading to the painted window, at show time
// and through the clock's two boundaries, and what a failing canvas leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "present/animation.h"
#include "tests/support/failing_canvas.h"
#include "tools/pixel_canvas.h"
#include "tests/support/recording_canvas.h"

namespace selvane {
namespace {

TEST(FrameTick, ShowTimeThenOneFrameInOrder) {
  auto animation = MakeAnimation();
  int reads = 0;
  ShowTime(*animation, [&] {
    // Read once, after the star table is full.
    ++reads;
    EXPECT_EQ(animation->Scene.Stars[StarCount].Range, 189813);
    return static_cast<std::uint32_t>(-3);
  });
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(animation->Scene.LastTime, -3);
  EXPECT_EQ(animation->Scene.Phase, 0.0);
  MarkShownStale(*animation);

  TRecordingCanvas canvas;
  const TFrameReport report = FrameTick(*animation, canvas, 7);  // through the clock's wrap
  const TScene& scene = animation->Scene;
  EXPECT_EQ(report.Reading, 7);
  EXPECT_EQ(report.Elapsed, 10);
  EXPECT_EQ(report.Phase, 0.002);
  EXPECT_EQ(scene.Phase, 0.002);
  EXPECT_EQ(scene.NowTime, 7);
  EXPECT_EQ(scene.LastTime, 7);
  EXPECT_EQ(report.Runs * 2, static_cast<int>(canvas.Calls.size()));
  EXPECT_EQ(0, std::memcmp(scene.ShownGrid.Cells, scene.WorkGrid.Cells, sizeof scene.WorkGrid.Cells));
}

TEST(FrameTick, AcrossTheSignedClockLimit) {
  // The signed readings step from 2^31 - 1 to -2^31: the true elapsed time.
  auto animation = ShownAnimation(0x7FFFFF00u);
  TNullCanvas canvas;
  const TFrameReport report = FrameTick(*animation, canvas, 0x80000100u);
  EXPECT_EQ(report.Elapsed, 512);
  EXPECT_EQ(animation->Scene.LastTime, static_cast<std::int32_t>(0x80000100u));
  EXPECT_EQ(animation->Scene.Phase, AdvancePhase(0, 512));
}

TEST(FrameTick, ACanvasErrorEndsTheFrameBeforeTheClockMovesOn) {
  auto animation = ShownAnimation(1000);
  TFailingCanvas canvas;
  canvas.FailAt(5);
  EXPECT_THROW(FrameTick(*animation, canvas, 1100), std::runtime_error);
  EXPECT_EQ(animation->Scene.LastTime, 1000);
  EXPECT_EQ(animation->Scene.NowTime, 1100);
  TRecordingCanvas next;
  EXPECT_EQ(FrameTick(*animation, next, 1200).Elapsed, 200);  // covers both frames
}

}  // namespace
}  // namespace selvane
