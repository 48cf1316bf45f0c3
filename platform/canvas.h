// A form's drawing surface: a solid brush and rectangle fills on the form's
// window. It is the presenter's two-operation canvas itself, so a painted run
// goes from the presenter to the window's backend in one call; in a window
// the program is given (a screen saver's), or in its own window on a scaled
// desktop, through the fitted picture, which scales or shrinks it to the
// window's size.
#pragma once

#include <memory>
#include <span>

#include "platform/backend.h"
#include "platform/fitted_picture.h"
#include "platform/types.h"

namespace selvane::platform {

class TBrush {
 public:
  TColor Color = clWhite;
};

class TCanvas final : public TPaintCanvas {
 public:
  TCanvas();
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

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

  // From now on the fills are pixels of a picture of width by height, fitted
  // into these areas of the window (see fitted_picture.h); called again when
  // the areas change.
  void FitPicture(int width, int height, std::span<const TRect> areas);
  // From now on the fills land on the window pixel for pixel again.
  void Unfit() { Fitted_.reset(); }
  // Draws what the fitted picture holds back (its shrunk pixels); nothing
  // when the picture is not fitted.
  void FlushPicture();

 private:
  // The window's own pixels, as the fitted picture draws them.
  class TWindowPixels final : public TPaintCanvas {
   public:
    explicit TWindowPixels(TCanvas& canvas) : Canvas_(canvas) {}
    void SetBrushColor(TColor color) override { Color_ = color; }
    void FillRect(const TRect& rect) override;

   private:
    TCanvas& Canvas_;
    TColor Color_ = clBlack;
  };

  TBackend* Backend_ = nullptr;
  TWindowHandle Window_ = 0;
  TWindowPixels WindowPixels_{*this};
  std::unique_ptr<TFittedPicture> Fitted_;
};

}  // namespace selvane::platform
