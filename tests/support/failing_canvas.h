// A canvas that fails at one chosen fill, as a window whose drawing context
// cannot be had, and passes every other call on to another canvas (or
// nowhere).
#pragma once

#include <stdexcept>

#include "paint/paint.h"

namespace selvane {

class TFailingCanvas final : public TPaintCanvas {
 public:
  explicit TFailingCanvas(TPaintCanvas* inner = nullptr) : Inner_(inner) {}

  // The n-th fill from now (0 for the next one) fails; only that one.
  void FailAt(long n) { FailAt_ = Fills + n; }

  long Fills = 0;  // fills asked for so far, the failed one included

  void SetBrushColor(TColor color) override {
    if (Inner_) Inner_->SetBrushColor(color);
  }
  void FillRect(const TRect& rect) override {
    if (Fills++ == FailAt_) throw std::runtime_error("out of drawing resources");
    if (Inner_) Inner_->FillRect(rect);
  }

 private:
  TPaintCanvas* Inner_;
  long FailAt_ = -1;
};

}  // namespace selvane
