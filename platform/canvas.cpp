// Rectangle fills with the brush, on the window the canvas is bound to.
#include "platform/canvas.h"

#include "platform/errors.h"

namespace selvane::platform {

void TCanvas::FillRect(const TRect& Rect) {
  if (!Backend_ || Window_ == 0) throw EOutOfResources("キャンバスに描画先がありません");
  Backend_->FillRect(Window_, Rect, Brush.Color);
}

}  // namespace selvane::platform
