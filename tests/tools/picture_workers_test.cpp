// The picture workers: frames handed over come back in their order, each with
// the picture and the video frame of its own pixels (though only the rows
// painted since are copied), however many threads encode them and whether or
// not the render takes them back at once.
#include "tools/picture_workers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "tests/support/png_intact.h"

namespace selvane {
namespace {

constexpr int PixelCount = ClientWidth * ClientHeight;

// Frame k's pixels: a band of its own colour, moving with k, on black.
TColor BandColour(long long k) { return RGB(k % 256, (3 * k) % 256, 200); }
int BandTop(long long k) { return static_cast<int>((7 * k) % 300); }
constexpr int BandHeight = 50;

void PaintFrame(std::vector<TColor>& pixels, long long k) {
  std::fill(pixels.begin(), pixels.end(), 0);
  for (int y = BandTop(k); y < BandTop(k) + BandHeight; ++y)
    for (int x = 0; x < ClientWidth; ++x) pixels[y * ClientWidth + x] = BandColour(k);
}

// The same on a canvas as a render paints it: only what changed since frame
// k - 1, the last band blacked out and the new one filled.
void PaintFrame(TPixelCanvas& canvas, long long k) {
  if (k > 0) {
    canvas.SetBrushColor(0);
    canvas.FillRect({0, BandTop(k - 1), ClientWidth, BandTop(k - 1) + BandHeight});
  }
  canvas.SetBrushColor(BandColour(k));
  canvas.FillRect({0, BandTop(k), ClientWidth, BandTop(k) + BandHeight});
}

void ExpectFrame(const TPictureJob& job, const std::vector<TColor>& want) {
  int width = 0, height = 0, channels = 0;
  const auto png = job.Png.Bytes();
  EXPECT_TRUE(IntactPng(png)) << "frame " << job.Frame;
  unsigned char* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 3);
  ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
  int wrongPng = 0, wrongRgb = 0;
  for (int i = 0; i < PixelCount; ++i) {
    const unsigned char *p = decoded + 3 * i, *r = job.Rgb.data() + 3 * i;
    wrongPng += RGB(p[0], p[1], p[2]) != want[i];
    wrongRgb += RGB(r[0], r[1], r[2]) != want[i];
  }
  stbi_image_free(decoded);
  EXPECT_EQ(wrongPng, 0) << "frame " << job.Frame;
  EXPECT_EQ(wrongRgb, 0) << "frame " << job.Frame;
  EXPECT_EQ(job.Grid->Cells[0][0], static_cast<TColor>(job.Frame)) << "frame " << job.Frame;
}

TEST(PictureWorkers, FramesComeBackInOrderWithTheirOwnPictures) {
  constexpr long long Frames = 40;
  for (const int threads : {0, 1, 2, 4}) {
    for (const bool eager : {false, true}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << (eager ? "taken back at once" : "taken back when full"));
      TPictureWorkers workers(true, true, true, threads);
      auto canvas = std::make_unique<TPixelCanvas>();
      auto grid = std::make_unique<TColorGrid>();
      long long next = 0;  // the frame expected back next
      const auto takeBack = [&](bool wait) {
        while (TPictureJob* job = workers.Oldest(wait)) {
          ASSERT_TRUE(job->Encoded);
          ASSERT_EQ(job->Frame, next);
          std::vector<TColor> want(PixelCount);
          PaintFrame(want, next);
          ExpectFrame(*job, want);
          workers.Done();
          ++next;
          wait = false;
        }
      };
      for (long long k = 0; k < Frames; ++k) {
        if (workers.Full()) takeBack(true);
        PaintFrame(*canvas, k);
        grid->Cells[0][0] = static_cast<TColor>(k);
        TPictureJob& job = workers.Next();
        job.Frame = k;
        workers.Hand(canvas.get(), *grid);
        if (eager) takeBack(false);
      }
      while (!workers.Empty()) takeBack(true);
      EXPECT_EQ(next, Frames);
    }
  }
}

}  // namespace
}  // namespace selvane
