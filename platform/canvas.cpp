// Rectangle fills with the brush, on the window the canvas is bound to,
// directly or through the fitted picture.
#include "platform/canvas.h"

#include "platform/errors.h"

namespace selvane::platform {

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::FillRect(const TRect& Rect) {
  if (!Backend_ || Window_ == 0) throw EOutOfResources("キャンバスに描画先がありません");
  if (Fitted_) {
    Fitted_->Fill(Rect, Brush.Color, WindowPixels_);
    return;
  }
  Backend_->FillRect(Window_, Rect, Brush.Color);
}

void TCanvas::TWindowPixels::FillRect(const TRect& rect) {
  Canvas_.Backend_->FillRect(Canvas_.Window_, rect, Color_);
}

void TCanvas::FitPicture(int width, int height, std::span<const TRect> areas) {
  if (!Fitted_) Fitted_ = std::make_unique<TFittedPicture>(width, height);
  Fitted_->Layout(areas);
}

void TCanvas::FlushPicture() {
  if (Fitted_ && Backend_ && Window_ != 0) Fitted_->Flush(WindowPixels_);
}

}  // namespace selvane::platform
