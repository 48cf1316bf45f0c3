// The error icon, drawn by coverage: every pixel is sampled on a fine grid,
// and each sample is outside the disc, on its darker rim, on the red face or
// on the white cross.
#include "platform/sdl/error_icon.h"

#include <algorithm>
#include <cmath>

namespace selvane::platform::sdl {

namespace {

// Samples per pixel along each axis.
constexpr int Grid = 8;

struct TIconRgb {
  double R, G, B;
};

// The desktop's error red, its rim a shade darker, and the cross.
constexpr TIconRgb Face{224, 27, 36};
constexpr TIconRgb Rim{165, 29, 45};
constexpr TIconRgb Cross{255, 255, 255};

}  // namespace

void PaintErrorIcon(std::span<std::uint32_t> pixels, int size) {
  if (size <= 0 || pixels.size() < static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) return;
  const double centre = size / 2.0;
  const double radius = size / 2.0;
  // The rim is a thin ring, at least a pixel wide so it survives small sizes.
  const double rimWidth = std::max(1.0, size / 32.0);
  // The cross: two bars through the centre at 45 degrees, with square ends.
  const double halfLength = size * 0.23;
  const double halfWidth = std::max(1.0, size * 0.055);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double covered = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < Grid; ++sy) {
        for (int sx = 0; sx < Grid; ++sx) {
          const double px = x + (sx + 0.5) / Grid - centre;
          const double py = y + (sy + 0.5) / Grid - centre;
          const double distance = std::sqrt(px * px + py * py);
          if (distance > radius) continue;
          // Along and across each bar of the cross.
          const double u = (px + py) / std::sqrt(2.0);
          const double v = (px - py) / std::sqrt(2.0);
          const bool onCross = (std::abs(u) <= halfLength && std::abs(v) <= halfWidth) ||
                               (std::abs(v) <= halfLength && std::abs(u) <= halfWidth);
          const TIconRgb& colour = onCross ? Cross : distance > radius - rimWidth ? Rim : Face;
          covered += 1;
          r += colour.R, g += colour.G, b += colour.B;
        }
      }
      std::uint32_t argb = 0;
      if (covered > 0) {
        const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
        const double alpha = covered / (Grid * Grid) * 255.0;
        argb = channel(alpha) << 24 | channel(r / covered) << 16 | channel(g / covered) << 8 | channel(b / covered);
      }
      pixels[static_cast<std::size_t>(y) * size + x] = argb;
    }
  }
}

}  // namespace selvane::platform::sdl
