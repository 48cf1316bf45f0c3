// The plain values a picture is painted with, shared by everything that makes,
// paints or shows one: the scene's colours, the presenter's runs and the
// toolkit's canvas. No behaviour beyond the two canvas operations.
#pragma once

#include <cstdint>

namespace selvane {

// 0x00BBGGRR: red in the lowest byte.
using TColor = std::int32_t;

constexpr std::int32_t RedOf(TColor c) { return c & 0xFF; }
constexpr std::int32_t GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr std::int32_t BlueOf(TColor c) { return (c >> 16) & 0xFF; }

// Client pixels; Right and Bottom are exclusive.
struct TRect {
  int Left;
  int Top;
  int Right;
  int Bottom;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// All the presenter asks of a window: a solid brush colour and rectangle fills.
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
