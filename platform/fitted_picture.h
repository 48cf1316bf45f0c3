// The program's picture of fixed size (the form's client area, 400 by 400)
// fitted into a window of whatever size it is given, as a screen saver's
// window is: the full screen, or a small preview; and into the program's own
// window on a scaled desktop, whose client area is k times the picture (or,
// for a page in a small viewport, less). In each area of the window
// (the whole window, or one monitor's part of it):
//   - at the picture's size or more, the exact picture scaled by the largest
//     whole factor k that fits, each pixel a k by k block, centred on the
//     background;
//   - smaller in either direction, the picture shrunk to the largest square
//     that fits, centred, each pixel of it the average of the picture's
//     pixels it covers, each weighted by how much of it lies inside: a single
//     star keeps its share of light wherever it falls, so none vanishes and
//     none flickers as it moves.
// Only what changed is drawn again: a filled rectangle of the picture becomes
// one scaled rectangle, or marks the shrunk pixels it touches, which are
// worked out and filled when the drawing of the event is flushed.
//
// Written once for every backend: it draws through the presenter's
// two-operation canvas, in the window's pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "paint/paint.h"

namespace selvane::platform {

class TFittedPicture {
 public:
  // Most areas a window shows the picture in: one per monitor.
  static constexpr int MaxAreas = 16;

  // A picture of width by height pixels, not yet laid out: nothing is drawn
  // until Layout gives it areas.
  TFittedPicture(int width, int height);

  // Lays the picture out anew in the areas (window pixels; at most MaxAreas
  // are kept, empty ones are left out). The window is to be cleared to the
  // background and the picture drawn whole after this.
  void Layout(std::span<const TRect> areas);

  // A rectangle of the picture (picture pixels; what lies outside the
  // picture is left out) takes the colour: scaled areas are filled on the
  // window at once, shrunk ones are marked for Flush.
  void Fill(const TRect& rect, TColor color, TPaintCanvas& window);
  // Fills the marked pixels of the shrunk areas with their averages, runs of
  // one colour in a row as one rectangle.
  void Flush(TPaintCanvas& window);

  // How an area shows the picture; for the tests and the benchmarks.
  struct TPlacement {
    TRect Area;
    int Left = 0;  // where the picture's top left pixel lands
    int Top = 0;
    int Scale = 0;  // k of the blocks; 0 when shrunk
    // When shrunk: a picture pixel's side is Num / Den of a window pixel,
    // and the shrunk picture is Width by Height window pixels.
    int Num = 0;
    int Den = 0;
    int Width = 0;
    int Height = 0;
  };
  std::span<const TPlacement> Placements() const { return Placements_; }

 private:
  struct TSpan {
    int Left;
    int Right;  // exclusive; Left >= Right: nothing
  };
  // One side of the picture (Length pixels) shrunk by Num / Den: which
  // picture pixels each shrunk pixel covers, and by how much. A picture
  // pixel x covers [x * Num, (x + 1) * Num) and a shrunk pixel X covers
  // [X * Den, (X + 1) * Den) on a common scale; the overlaps are the weights,
  // which add up to Den for every shrunk pixel.
  struct TShrink {
    int Length = 0;
    int Num = 0;
    int Den = 0;
    int Size = 0;                       // shrunk pixels
    std::vector<int> First;             // per shrunk pixel: its first picture pixel
    std::vector<int> Offsets;           // per shrunk pixel: where its weights start (Size + 1 entries)
    std::vector<std::int32_t> Weights;  // per covered picture pixel
  };

  // A shrunk area's two sides, by their index in Shrinks_; -1 when scaled.
  struct TShrinkPair {
    int Across;
    int Down;
  };

  int ShrinkFor(int length, int num, int den);
  void FlushShrunk(const TPlacement& placement, TShrinkPair shrinks, TPaintCanvas& window);
  TColor Average(const TShrink& across, const TShrink& down, int x, int y) const;

  int Width_;
  int Height_;
  std::vector<TPlacement> Placements_;
  std::vector<TShrinkPair> AreaShrinks_;
  bool AnyShrunk_ = false;
  // The picture as the fills left it, kept only while an area is shrunk.
  std::vector<TColor> Pixels_;
  // The changed columns of each picture row since the last Flush, and the
  // rows that have any.
  std::vector<TSpan> Changed_;
  int ChangedTop_ = 0;
  int ChangedBottom_ = 0;
  // The sides shrunk lately, kept: a window resized back and forth reuses
  // them.
  std::vector<TShrink> Shrinks_;
  // One row of averages, reused.
  std::vector<TColor> Row_;
};

}  // namespace selvane::platform
