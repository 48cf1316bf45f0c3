// A form's drawing surface: a solid brush and rectangle fills. The window
// binds the canvas to its surface; without one, drawing is an error.
#pragma once

#include "types.h"

namespace selvane::platform {

// Where a canvas's fills land. The window's surface is one; tests may bind
// their own.
class TCanvasTarget {
 public:
  // Fills the pixels x = Left..Right-1, y = Top..Bottom-1 that the target
  // has; the rest are left out without error. Throws EToolkitError when the
  // target cannot draw at all.
  virtual void Fill(const TRect& rect, TColor color) = 0;

 protected:
  ~TCanvasTarget() = default;
};

class TBrush {
 public:
  TColor Color = clWhite;
};

class TCanvas {
 public:
  TBrush Brush;

  // The rectangle takes the brush colour at once.
  void FillRect(const TRect& Rect);

  void SetTarget(TCanvasTarget* target) { Target_ = target; }
  TCanvasTarget* Target() const { return Target_; }

 private:
  TCanvasTarget* Target_ = nullptr;
};

}  // namespace selvane::platform
