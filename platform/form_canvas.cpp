// Rectangle fills with the brush, on whatever the canvas is bound to.
#include "form_canvas.h"

#include "errors.h"

namespace selvane::platform {

void TCanvas::FillRect(const TRect& Rect) {
  if (!Target_) throw EOutOfResources("キャンバスに描画先がありません");
  Target_->Fill(Rect, Brush.Color);
}

}  // namespace selvane::platform
