// A canvas that records every call, in order, for checking the presenter's
// exact sequence of brush colours and fills.
#pragma once

#include <vector>

#include "paint/paint.h"

namespace selvane {

struct TCanvasCall {
  bool IsFill;    // false: set brush colour
  TColor Color;   // for a brush colour
  TRect Rect;     // for a fill
  friend bool operator==(const TCanvasCall&, const TCanvasCall&) = default;
};

inline TCanvasCall BrushCall(TColor c) { return {false, c, {}}; }
inline TCanvasCall FillCall(int left, int top, int right, int bottom) {
  return {true, 0, {left, top, right, bottom}};
}

class TRecordingCanvas final : public TPaintCanvas {
 public:
  void SetBrushColor(TColor color) override { Calls.push_back(BrushCall(color)); }
  void FillRect(const TRect& r) override { Calls.push_back(FillCall(r.Left, r.Top, r.Right, r.Bottom)); }
  std::vector<TCanvasCall> Calls;
};

}  // namespace selvane
