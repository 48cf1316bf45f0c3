// What a window of any size shows of a frame when the program is given it
// (the screen saver's windows, on X and on Windows), worked out here from
// the rules, apart from the program's own fitting.
#pragma once

#include <algorithm>

#include "present/client_area.h"
#include "tests/app/x_session.h"
#include "tools/pixel_canvas.h"

namespace selvane::e2e {

inline TPixel ScreenPixel(TColor c) {
  return static_cast<TPixel>(RedOf(c)) << 16 | static_cast<TPixel>(GreenOf(c)) << 8 | static_cast<TPixel>(BlueOf(c));
}

// What a window of the given size shows of a frame, worked out here from the
// rules: at 400 by 400 or more the frame scaled by the largest whole k that
// fits, centred; smaller, the frame shrunk to the largest square that fits,
// centred, each pixel the average of the frame's pixels it covers, weighted
// by the area of each inside it, to the nearest level; black all round.
inline TImage FittedPicture(const TPixelCanvas& frame, int width, int height) {
  TImage out;
  out.Width = width;
  out.Height = height;
  out.Pixels.assign(static_cast<std::size_t>(width) * height, 0);
  const int side = std::min(width, height);
  if (side >= ClientWidth) {
    const int k = side / ClientWidth;
    const int left = (width - k * ClientWidth) / 2, top = (height - k * ClientHeight) / 2;
    for (int y = 0; y < k * ClientHeight; ++y)
      for (int x = 0; x < k * ClientWidth; ++x)
        out.Pixels[static_cast<std::size_t>(top + y) * width + left + x] = ScreenPixel(frame.Pixel(x / k, y / k));
    return out;
  }
  // A frame pixel spans side / 400 of a window pixel: in units of 1 / 400
  // of a window pixel, frame pixel i covers [i * side, (i + 1) * side) and
  // window pixel I covers [I * 400, (I + 1) * 400).
  const int left = (width - side) / 2, top = (height - side) / 2;
  for (int Y = 0; Y < side; ++Y) {
    for (int X = 0; X < side; ++X) {
      long long sums[3] = {0, 0, 0};
      for (int y = Y * ClientHeight / side; y < ClientHeight && y * side < (Y + 1) * ClientHeight; ++y) {
        const long long dy = std::min((y + 1) * side, (Y + 1) * ClientHeight) - std::max(y * side, Y * ClientHeight);
        for (int x = X * ClientWidth / side; x < ClientWidth && x * side < (X + 1) * ClientWidth; ++x) {
          const long long dx = std::min((x + 1) * side, (X + 1) * ClientWidth) - std::max(x * side, X * ClientWidth);
          const TColor c = frame.Pixel(x, y);
          sums[0] += RedOf(c) * dx * dy;
          sums[1] += GreenOf(c) * dx * dy;
          sums[2] += BlueOf(c) * dx * dy;
        }
      }
      const long long whole = static_cast<long long>(ClientWidth) * ClientHeight;
      TPixel pixel = 0;
      for (int channel = 0; channel < 3; ++channel) {
        pixel = pixel << 8 | static_cast<TPixel>((2 * sums[channel] + whole) / (2 * whole));
      }
      out.Pixels[static_cast<std::size_t>(top + Y) * width + left + X] = pixel;
    }
  }
  return out;
}

}  // namespace selvane::e2e
