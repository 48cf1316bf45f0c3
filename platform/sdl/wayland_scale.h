// The whole factor a window's picture is drawn at on Wayland. A compositor
// tells each output's scale; a window is drawn for the outputs it is on, at
// that scale, by us (the buffer scale), so each cell is a k by k block of
// exactly its colour rather than a picture the compositor stretches. The
// window's own size stays 400 by 400 in the compositor's logical pixels.
#pragma once

#include <algorithm>
#include <span>

#include "platform/desktop_scale.h"

namespace selvane::platform::sdl {

// The scale a window is drawn at: the finest of the outputs it is on (a
// window across two outputs is crisp on the finer), or before it is on any,
// the finest of all, as where it will most likely appear; 1 without
// outputs. Taken to a whole factor by the rule every system shares
// (platform/desktop_scale.h).
inline int WaylandWindowScale(std::span<const int> enteredOutputs, std::span<const int> allOutputs) {
  const std::span<const int> from = enteredOutputs.empty() ? allOutputs : enteredOutputs;
  int finest = 1;
  for (const int scale : from) finest = std::max(finest, scale);
  return WholeScale(finest);
}

}  // namespace selvane::platform::sdl
