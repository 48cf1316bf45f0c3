// A form's drawing surface: a solid brush and rectangle fills on the form's
// window. It is the presenter's two-operation canvas itself, so a painted run
// goes from the presenter to the window's backend in one call.
#pragma once

#include "platform/backend.h"
#include "platform/types.h"

namespace selvane::platform {

class TBrush {
 public:
  TColor Color = clWhite;
};

class TCanvas final : public TPaintCanvas {
 public:
  TBrush Brush;

  // Sets Brush.Color.
  void SetBrushColor(TColor color) override { Brush.Color = color; }
  // The rectangle takes the brush colour at once; pixels the window does not
  // have are left out. Throws EToolkitError while the canvas has no window.
  void FillRect(const TRect& Rect) override;

  // The window the fills land on; the form binds it when it makes its window.
  void Bind(TBackend* backend, TWindowHandle window) {
    Backend_ = backend;
    Window_ = window;
  }

 private:
  TBackend* Backend_ = nullptr;
  TWindowHandle Window_ = 0;
};

}  // namespace selvane::platform
