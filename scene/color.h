// Colour values and the two grids the frame is composed in and mirrored by.
#pragma once

#include <cstdint>

#include "paint/paint.h"

namespace selvane {

// The builder keeps only the low 8 bits of each channel; every colour the
// renderers produce has a zero top byte.
constexpr TColor RGB(std::int32_t r, std::int32_t g, std::int32_t b) {
  return (r & 0xFF) + (g & 0xFF) * 256 + (b & 0xFF) * 65536;
}

// Held only by the mirror of the window: its top byte is 1, so a stale cell
// differs from every colour a frame can hold.
inline constexpr TColor StaleColor = 0x01000000;
inline constexpr TColor CoreColor = RGB(255, 255, 224);

inline constexpr int GridMin = -200;
inline constexpr int GridMax = 200;
inline constexpr int GridSize = GridMax - GridMin + 1;  // 401

// 401 by 401 cells indexed -200..200, row first, stored row by row. Cell
// (i, j) is client pixel (j + 200, i + 200).
struct TColorGrid {
  TColor Cells[GridSize][GridSize];

  TColor& operator()(int i, int j) { return Cells[i - GridMin][j - GridMin]; }
  TColor operator()(int i, int j) const { return Cells[i - GridMin][j - GridMin]; }
  TColor* Row(int i) { return Cells[i - GridMin]; }
  const TColor* Row(int i) const { return Cells[i - GridMin]; }
};

}  // namespace selvane
