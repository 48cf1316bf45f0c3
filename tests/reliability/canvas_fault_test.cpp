// A window that cannot be drawn on partway through a frame: the frame ends at
// the failing fill, and the next frame brings the whole picture back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "frame_tick.h"
#include "pixel_canvas.h"
#include "presenter.h"

namespace selvane {
namespace {

// Draws onto a pixel canvas until its n-th fill, which fails like a window
// whose drawing context cannot be had.
class FailingPixels final : public TPaintCanvas {
 public:
  TPixelCanvas Pixels;
  int FailAtFill = -1;  // 0-based; -1: never
  int Fills = 0;
  void SetBrushColor(TColor color) override { Pixels.SetBrushColor(color); }
  void FillRect(const TRect& rect) override {
    if (Fills++ == FailAtFill) throw std::runtime_error("out of drawing resources");
    Pixels.FillRect(rect);
  }
};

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
    auto scene = std::make_unique<TScene>();
    scene->Prepare();
    scene->LastTime = 1000;
    MarkShownStale(*scene);
    auto canvas = std::make_unique<FailingPixels>();
    FrameTick(*scene, *canvas, 1016);
    ASSERT_TRUE(ShowsTheFrame(canvas->Pixels, *scene));

    canvas->FailAtFill = canvas->Fills + failAt;
    EXPECT_THROW(FrameTick(*scene, *canvas, 1300), std::runtime_error);
    EXPECT_EQ(scene->LastTime, 1016);  // the next frame covers both
    EXPECT_NE(std::memcmp(scene->ShownGrid.Cells, scene->WorkGrid.Cells, sizeof scene->WorkGrid.Cells), 0);

    const TFrameReport next = FrameTick(*scene, *canvas, 1400);
    EXPECT_EQ(next.Elapsed, 384);
    EXPECT_TRUE(ShowsTheFrame(canvas->Pixels, *scene));
  }
}

}  // namespace
}  // namespace selvane
