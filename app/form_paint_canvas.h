// The presenter's two-operation canvas over the form's canvas.
#pragma once

#include "common/paint.h"
#include "platform/form.h"

namespace selvane {

// Adapts the form's canvas to TPaintCanvas: the brush colour passes straight through, and each
// rectangle is copied field by field into the platform's own TRect before filling.
class TFormPaintCanvas final : public TPaintCanvas {
 public:
  explicit TFormPaintCanvas(platform::TCanvas& canvas) : Canvas_(canvas) {}

  void SetBrushColor(TColor color) override { Canvas_.Brush.Color = color; }
  void FillRect(const TRect& rect) override {
    Canvas_.FillRect(platform::TRect{rect.Left, rect.Top, rect.Right, rect.Bottom});
  }

 private:
  platform::TCanvas& Canvas_;
};

}  // namespace selvane
