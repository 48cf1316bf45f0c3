// What the window's client area shows of the galaxy and its star field, read
// off a screenshot of it.
#pragma once

#include "tests/app/x_session.h"

namespace selvane::e2e {

inline constexpr TPixel CoreColour = 0xFFFFE0;  // RGB(255, 255, 224)

struct TPictureFacts {
  int CoreCells = 0;       // of the 7 x 7 pixels about the centre
  int LitOutsideDisc = 0;  // lit pixels in the rows the disc never reaches
  int WhiteCells = 0;      // pure white pixels anywhere
};

inline TPictureFacts Examine(const TImage& image) {
  TPictureFacts facts;
  if (image.Width < 400 || image.Height < 400) return facts;  // nothing could be read
  for (int y = 197; y <= 203; ++y)
    for (int x = 197; x <= 203; ++x) facts.CoreCells += image.At(x, y) == CoreColour;
  // The disc covers the rows 154 to 246 only.
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const TPixel p = image.At(x, y);
      if ((y < 140 || y > 260) && p != 0) ++facts.LitOutsideDisc;
      facts.WhiteCells += p == 0xFFFFFF;
    }
  }
  return facts;
}

// How many pixels differ between two pictures of the same size.
inline int ChangedPixels(const TImage& a, const TImage& b) {
  int changed = 0;
  for (std::size_t i = 0; i < a.Pixels.size() && i < b.Pixels.size(); ++i) changed += a.Pixels[i] != b.Pixels[i];
  return changed;
}

inline bool ShowsTheGalaxy(const TPictureFacts& facts) {
  // Stars may stand in front of a few core pixels.
  return facts.CoreCells >= 40 && facts.LitOutsideDisc >= 30;
}

}  // namespace selvane::e2e
