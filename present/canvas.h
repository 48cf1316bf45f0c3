// The presenter's whole view of a window: a brush colour and a rectangle fill.
#pragma once

#include "color.h"

namespace selvane {

// Client pixels; Right and Bottom are exclusive.
struct TRect {
  int Left;
  int Top;
  int Right;
  int Bottom;
  friend bool operator==(const TRect&, const TRect&) = default;
};

class TPaintCanvas {
 public:
  // Every later fill uses a solid brush of this colour.
  virtual void SetBrushColor(TColor color) = 0;
  // The rectangle takes the brush colour at once; pixels the surface does not
  // show are left out without error.
  virtual void FillRect(const TRect& rect) = 0;

 protected:
  ~TPaintCanvas() = default;
};

}  // namespace selvane
