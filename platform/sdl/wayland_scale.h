// The whole factor a window's picture is drawn at on Wayland. A compositor
// tells each output's scale; a window is drawn for the outputs it is on, at
// that scale, by us (the buffer scale), so each cell is a k by k block of
// exactly its colour rather than a picture the compositor stretches. The
// window's own size stays 400 by 400 in the compositor's logical pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

namespace selvane::platform::sdl {

// The rule every system shares for a desktop scale s: the nearest whole
// number, a half rounding up (1.5 gives 2), and at least 1.
inline int WholeScale(double desktopScale) {
  if (!(desktopScale >= 1)) return 1;  // also for NaN
  return static_cast<int>(std::min(std::floor(desktopScale + 0.5), 64.0));
}

// The scale a window is drawn at: the finest of the outputs it is on (a
// window across two outputs is crisp on the finer), or before it is on any,
// the finest of all, as where it will most likely appear; 1 without
// outputs.
inline int WaylandWindowScale(std::span<const int> enteredOutputs, std::span<const int> allOutputs) {
  const std::span<const int> from = enteredOutputs.empty() ? allOutputs : enteredOutputs;
  int finest = 1;
  for (const int scale : from) finest = std::max(finest, scale);
  return WholeScale(finest);
}

}  // namespace selvane::platform::sdl
