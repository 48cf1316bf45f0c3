// A window that cannot be drawn on partway through a frame: the frame ends at
// the failing fill, and the next frame brings the whole picture back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "present/animation.h"
#include "tests/support/failing_canvas.h"
#include "tools/pixel_canvas.h"

namespace selvane {
namespace {

// The client area as the work grid says it should look.
bool ShowsTheFrame(const TPixelCanvas& pixels, const TScene& scene) {
  for (int y = 0; y < ClientHeight; ++y)
    for (int x = 0; x < ClientWidth; ++x)
      if (pixels.Pixel(x, y) != scene.WorkGrid(y - 200, x - 200)) return false;
  return true;
}

TEST(CanvasFault, TheNextFrameRepairsEverything) {
  for (int failAt : {0, 1, 100, 1000}) {
    SCOPED_TRACE(failAt);
    auto animation = ShownAnimation(1000);
    const TScene& scene = animation->Scene;
    auto pixels = std::make_unique<TPixelCanvas>();
    TFailingCanvas canvas(pixels.get());
    FrameTick(*animation, canvas, 1016);
    ASSERT_TRUE(ShowsTheFrame(*pixels, scene));

    canvas.FailAt(failAt);
    EXPECT_THROW(FrameTick(*animation, canvas, 1300), std::runtime_error);
    EXPECT_EQ(scene.LastTime, 1016);  // the next frame covers both
    EXPECT_NE(std::memcmp(scene.ShownGrid.Cells, scene.WorkGrid.Cells, sizeof scene.WorkGrid.Cells), 0);

    const TFrameReport next = FrameTick(*animation, canvas, 1400);
    EXPECT_EQ(next.Elapsed, 384);
    EXPECT_TRUE(ShowsTheFrame(*pixels, scene));
  }
}

}  // namespace
}  // namespace selvane
