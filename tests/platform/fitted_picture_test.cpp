// The fixed picture fitted into a window of another size, as a screen
// saver's window is: where it lands and at what scale, a filled run as one
// scaled rectangle, and the shrunk picture as the exact area average of a
// literal computation kept here, drawing only the pixels a change reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/fitted_picture.h"
#include "tests/support/recording_canvas.h"

namespace selvane::platform {
namespace {

// A window's pixels, as the fitted picture draws them, with its fills
// counted.
class TWindowPicture final : public TPaintCanvas {
 public:
  TWindowPicture(int width, int height)
      : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, Unpainted) {}
  static constexpr TColor Unpainted = 0x00123456;

  void SetBrushColor(TColor color) override { Brush = color; }
  void FillRect(const TRect& r) override {
    Fills.push_back(r);
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, Height); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, Width); ++x)
        Pixels[static_cast<std::size_t>(y) * Width + x] = Brush;
  }
  TColor At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }

  int Width, Height;
  std::vector<TColor> Pixels;
  std::vector<TRect> Fills;
  TColor Brush = 0;
};

// A picture of the given size, every pixel a colour of its own, painted
// into the fitted picture as the presenter paints: one run a row.
std::vector<TColor> PaintPattern(TFittedPicture& fitted, TPaintCanvas& window, int width, int height,
                                 std::uint32_t seed) {
  std::vector<TColor> picture(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const TColor colour = static_cast<TColor>(seed >> 8 & 0x00FFFFFF);
      picture[static_cast<std::size_t>(y) * width + x] = colour;
      fitted.Fill(TRect{x, y, x + 1, y + 1}, colour, window);
    }
  }
  return picture;
}

// The average, written out as its definition: every picture pixel x spans
// [x, x + 1) and window pixel X spans [X * den / num, (X + 1) * den / num)
// of the picture; multiplied through by num, overlaps are whole numbers.
TColor LiteralAverage(const std::vector<TColor>& picture, int width, int height, int num, int den, int X, int Y) {
  long long sums[3] = {0, 0, 0};
  long long total = 0;
  for (int y = 0; y < height; ++y) {
    const long long dy = std::min<long long>((y + 1) * num, (Y + 1) * den) - std::max<long long>(y * num, Y * den);
    if (dy <= 0) continue;
    for (int x = 0; x < width; ++x) {
      const long long dx = std::min<long long>((x + 1) * num, (X + 1) * den) - std::max<long long>(x * num, X * den);
      if (dx <= 0) continue;
      const TColor c = picture[static_cast<std::size_t>(y) * width + x];
      sums[0] += RedOf(c) * dx * dy;
      sums[1] += GreenOf(c) * dx * dy;
      sums[2] += BlueOf(c) * dx * dy;
      total += dx * dy;
    }
  }
  TColor out = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const long long level = (2 * sums[channel] + total) / (2 * total);
    out |= static_cast<TColor>(level) << (8 * channel);
  }
  return out;
}

struct TLayoutCase {
  int Width, Height;
  int Scale, Left, Top;  // Scale 0: shrunk
  int Side;              // the picture's side on the window
};

TEST(FittedPictureTest, EachWindowSizeGetsTheLargestWholeScaleCentredOrTheLargestShrunkSquare) {
  const TLayoutCase cases[] = {
      {400, 400, 1, 0, 0, 400},       {401, 400, 1, 0, 0, 400},     {799, 1000, 1, 199, 300, 400},
      {1280, 1024, 2, 240, 112, 800}, {1920, 1080, 2, 560, 140, 800}, {3840, 2160, 5, 920, 80, 2000},
      {320, 240, 0, 40, 0, 240},      {399, 400, 0, 0, 0, 399},     {1000, 300, 0, 350, 0, 300},
      {1, 1, 0, 0, 0, 1},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Width << " x " << c.Height);
    TFittedPicture fitted(400, 400);
    const TRect area{0, 0, c.Width, c.Height};
    fitted.Layout({&area, 1});
    ASSERT_EQ(fitted.Placements().size(), 1u);
    const auto& p = fitted.Placements()[0];
    EXPECT_EQ(p.Scale, c.Scale);
    EXPECT_EQ(p.Left, c.Left);
    EXPECT_EQ(p.Top, c.Top);
    EXPECT_EQ(p.Width, c.Side);
    EXPECT_EQ(p.Height, c.Side);
  }
}

TEST(FittedPictureTest, AFilledRunBecomesOneScaledRectangleOnEveryMonitorAndNothingOutsideThePicture) {
  TFittedPicture fitted(400, 400);
  // Two monitors side by side, the second one lower and larger.
  const TRect areas[] = {{0, 0, 1280, 1024}, {1280, 100, 3200, 1180}, {0, 0, 0, 0}};
  fitted.Layout(areas);
  ASSERT_EQ(fitted.Placements().size(), 2u);
  TRecordingCanvas window;
  fitted.Fill(TRect{10, 20, 13, 21}, 0x00E0FFFF, window);
  // The grid's last column lies outside the picture, as outside the window.
  fitted.Fill(TRect{399, 0, 401, 1}, 0x000000FF, window);
  fitted.Fill(TRect{400, 5, 401, 6}, 0x0000FF00, window);
  fitted.Flush(window);
  const std::vector<TCanvasCall> expected = {
      BrushCall(0x00E0FFFF),
      FillCall(240 + 20, 112 + 40, 240 + 26, 112 + 42),
      FillCall(1280 + 560 + 20, 100 + 140 + 40, 1280 + 560 + 26, 100 + 140 + 42),
      BrushCall(0x000000FF),
      FillCall(240 + 798, 112, 240 + 800, 112 + 2),
      FillCall(1280 + 560 + 798, 240, 1280 + 560 + 800, 240 + 2),
  };
  EXPECT_EQ(window.Calls, expected);
}

struct TShrinkCase {
  int PictureSide;
  int WindowWidth, WindowHeight;
};

TEST(FittedPictureTest, TheShrunkPictureIsTheExactAreaAverageOfThePicture) {
  // Small pictures keep the literal computation quick; the ratios are those
  // of a preview (0.6), of nearly the full size, of a half and of a tiny
  // window, and one that does not divide.
  const TShrinkCase cases[] = {{40, 32, 24}, {40, 39, 50}, {40, 20, 20}, {40, 3, 7}, {37, 50, 23}};
  for (const TShrinkCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.PictureSide << " in " << c.WindowWidth << " x " << c.WindowHeight);
    TFittedPicture fitted(c.PictureSide, c.PictureSide);
    const TRect area{0, 0, c.WindowWidth, c.WindowHeight};
    fitted.Layout({&area, 1});
    const auto p = fitted.Placements()[0];
    ASSERT_EQ(p.Scale, 0);
    TWindowPicture window(c.WindowWidth, c.WindowHeight);
    const std::vector<TColor> picture = PaintPattern(fitted, window, c.PictureSide, c.PictureSide, 7);
    EXPECT_TRUE(window.Fills.empty()) << "shrunk pixels were drawn before the flush";
    fitted.Flush(window);
    int wrong = 0;
    for (int y = 0; y < c.WindowHeight; ++y) {
      for (int x = 0; x < c.WindowWidth; ++x) {
        const bool inside = x >= p.Left && x < p.Left + p.Width && y >= p.Top && y < p.Top + p.Height;
        const TColor expected = inside ? LiteralAverage(picture, c.PictureSide, c.PictureSide, p.Num, p.Den,
                                                        x - p.Left, y - p.Top)
                                       : TWindowPicture::Unpainted;
        if (window.At(x, y) != expected && wrong++ < 3) {
          ADD_FAILURE() << "at " << x << "," << y << ": 0x" << std::hex << window.At(x, y) << ", wanted 0x" << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// A single star on black, at every place in a stretch of the picture: the
// light it gives the shrunk picture is its own light times the area ratio,
// to within the rounding of the pixels it falls on, wherever it falls. It
// neither vanishes nor flickers as it moves.
TEST(FittedPictureTest, ASingleStarKeepsItsShareOfLightWhereverItFalls) {
  constexpr int Side = 400;
  const int sizes[] = {240, 150};
  for (const int size : sizes) {
    SCOPED_TRACE(::testing::Message() << "shrunk to " << size);
    TFittedPicture fitted(Side, Side);
    const TRect area{0, 0, size, size};
    fitted.Layout({&area, 1});
    TWindowPicture window(size, size);
    fitted.Fill(TRect{0, 0, Side, Side}, 0, window);
    fitted.Flush(window);
    constexpr int Level = 200;  // a pale star's green
    const double share = Level * static_cast<double>(size) * size / (Side * Side);
    int previousX = -1, previousY = -1;
    for (int step = 0; step < 60; ++step) {
      const int x = 150 + step, y = 190 + step / 3;
      if (previousX >= 0) fitted.Fill(TRect{previousX, previousY, previousX + 1, previousY + 1}, 0, window);
      fitted.Fill(TRect{x, y, x + 1, y + 1}, Level << 8, window);
      fitted.Flush(window);
      previousX = x, previousY = y;
      int light = 0, lit = 0;
      for (const TColor c : window.Pixels) {
        light += GreenOf(c);
        lit += c != 0;
      }
      EXPECT_GE(lit, 1) << "the star at " << x << "," << y << " vanished";
      // At most four pixels share it, each rounded by at most a half.
      EXPECT_NEAR(light, share, 2.0) << "the star at " << x << "," << y;
    }
  }
}

TEST(FittedPictureTest, AChangeRedrawsOnlyTheShrunkPixelsItReaches) {
  TFittedPicture fitted(400, 400);
  const TRect area{0, 0, 320, 240};
  fitted.Layout({&area, 1});
  TWindowPicture window(320, 240);
  PaintPattern(fitted, window, 400, 400, 3);
  fitted.Flush(window);
  window.Fills.clear();
  // One cell at (201, 101) and a run of ten at (50..59, 300): a picture
  // pixel spans 0.6 of a shrunk one.
  fitted.Fill(TRect{201, 101, 202, 102}, 0x00FFFFFF, window);
  fitted.Fill(TRect{50, 300, 60, 301}, 0x00FFFFFF, window);
  fitted.Flush(window);
  int pixels = 0;
  for (const TRect& r : window.Fills) {
    pixels += (r.Right - r.Left) * (r.Bottom - r.Top);
    const bool nearCell = r.Left >= 40 + 120 && r.Right <= 40 + 122 && r.Top >= 60 && r.Bottom <= 62;
    const bool nearRun = r.Left >= 40 + 30 && r.Right <= 40 + 36 && r.Top >= 180 && r.Bottom <= 181;
    EXPECT_TRUE(nearCell || nearRun) << "drawn at " << r.Left << "," << r.Top << " to " << r.Right << "," << r.Bottom;
  }
  EXPECT_GE(pixels, 2);
  // Nothing changed since: nothing is drawn.
  window.Fills.clear();
  fitted.Flush(window);
  EXPECT_TRUE(window.Fills.empty());
}

TEST(FittedPictureTest, ALayoutForAnotherSizeDrawsThePictureAnewThere) {
  TFittedPicture fitted(400, 400);
  const TRect small{0, 0, 200, 100};
  fitted.Layout({&small, 1});
  TWindowPicture before(200, 100);
  PaintPattern(fitted, before, 400, 400, 11);
  fitted.Flush(before);
  // Larger than the picture now: the whole picture, once more, at scale 1.
  const TRect large{0, 0, 500, 450};
  fitted.Layout({&large, 1});
  TWindowPicture after(500, 450);
  const std::vector<TColor> picture = PaintPattern(fitted, after, 400, 400, 13);
  fitted.Flush(after);
  EXPECT_EQ(after.At(50, 25), picture[0]);
  EXPECT_EQ(after.At(50 + 399, 25 + 399), picture.back());
  // And back: the shrunk picture is the new one's average.
  fitted.Layout({&small, 1});
  TWindowPicture again(200, 100);
  const std::vector<TColor> last = PaintPattern(fitted, again, 400, 400, 17);
  fitted.Flush(again);
  const auto p = fitted.Placements()[0];
  EXPECT_EQ(again.At(p.Left + 10, p.Top + 10), LiteralAverage(last, 400, 400, p.Num, p.Den, 10, 10));
}

}  // namespace
}  // namespace selvane::platform
