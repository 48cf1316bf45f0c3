// The cells of WorkGrid that a frame may have changed since the window's
// mirror last matched it: one bit per cell, and one per row that has any.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "scene/color.h"

namespace selvane {

struct TChangedCells {
  static constexpr int Words = (GridSize + 63) / 64;
  std::uint64_t Rows[Words];             // by row + 200
  std::uint64_t Cells[GridSize][Words];  // by row + 200, column + 200

  void Mark(int row, int col) {
    const int r = row - GridMin, c = col - GridMin;
    Rows[r / 64] |= std::uint64_t{1} << (r % 64);
    Cells[r][c / 64] |= std::uint64_t{1} << (c % 64);
  }
  void ClearRow(int r) {
    Rows[r / 64] &= ~(std::uint64_t{1} << (r % 64));
    std::memset(Cells[r], 0, sizeof Cells[r]);
  }
  void Clear() { std::memset(this, 0, sizeof *this); }

  // The first marked row index (row + 200) at or after r, or GridSize.
  int NextRow(int r) const { return Next(Rows, r); }
  // The first marked column index (column + 200) of a row index at or after
  // c, or GridSize.
  int NextCell(int r, int c) const { return Next(Cells[r], c); }

 private:
  static int Next(const std::uint64_t* words, int from) {
    if (from >= GridSize) return GridSize;
    int w = from / 64;
    std::uint64_t bits = words[w] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++w == Words) return GridSize;
      bits = words[w];
    }
    return w * 64 + std::countr_zero(bits);
  }
};

}  // namespace selvane
