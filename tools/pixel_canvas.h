// A canvas over a pixel buffer the size of the window's client area: what
// the presenter fills here is exactly what the window would show.
#pragma once

#include <array>
#include <cstdint>

#include "paint/paint.h"
#include "present/client_area.h"

namespace selvane {

class TPixelCanvas final : public TPaintCanvas {
 public:
  // The window's background before anything is painted: black.
  TPixelCanvas() { Pixels_.fill(0); }

  void SetBrushColor(TColor color) override { Brush_ = color; }
  void FillRect(const TRect& r) override {
    // Pixels outside the client area are not shown, and so not drawn.
    const int left = r.Left < 0 ? 0 : r.Left, right = r.Right > ClientWidth ? ClientWidth : r.Right;
    const int top = r.Top < 0 ? 0 : r.Top, bottom = r.Bottom > ClientHeight ? ClientHeight : r.Bottom;
    ++FillCount_;
    for (int y = top; y < bottom; ++y) {
      RowFill_[y] = FillCount_;
      for (int x = left; x < right; ++x) Pixels_[y * ClientWidth + x] = Brush_;
    }
  }

  TColor Pixel(int x, int y) const { return Pixels_[y * ClientWidth + x]; }
  const std::array<TColor, ClientWidth * ClientHeight>& Data() const { return Pixels_; }

  // How many fills it has had, and that count at each row's last fill: a
  // copy of the pixels made when it had had n need only take the rows whose
  // count is above n to be the picture again.
  std::uint64_t Fills() const { return FillCount_; }
  std::uint64_t RowFills(int y) const { return RowFill_[y]; }

 private:
  TColor Brush_ = 0;
  std::array<TColor, ClientWidth * ClientHeight> Pixels_;
  std::uint64_t FillCount_ = 0;
  std::array<std::uint64_t, ClientHeight> RowFill_{};
};

// For frames whose picture is not wanted: the fills go nowhere.
class TNullCanvas final : public TPaintCanvas {
 public:
  void SetBrushColor(TColor) override {}
  void FillRect(const TRect&) override {}
};

}  // namespace selvane
