// Paints only what differs between the composed frame and the window's
// mirror, one filled rectangle one pixel tall per run.
#include "present/presenter.h"

namespace selvane {

namespace {

// Paints the run that starts at the differing cell `start` of row index `r`
// and returns the first column index after it. A run takes in every following
// cell of its colour, whatever the mirror holds there; cells already showing
// it are filled again.
//
// Should the window refuse the fill, the run was not drawn, so its cells must
// not count as shown: they become stale, and the error goes on to the caller.
int PaintRun(const TColorGrid& work, TColorGrid& shown, TPaintCanvas& canvas, int r, int start) {
  const TColor* workRow = work.Cells[r];
  TColor* shownRow = shown.Cells[r];
  const TColor color = workRow[start];
  int j = start;
  shownRow[j++] = color;
  while (j < GridSize && workRow[j] == color) shownRow[j++] = color;
  try {
    canvas.SetBrushColor(color);
    canvas.FillRect(TRect{start, r, j, r + 1});
  } catch (...) {
    for (int k = start; k < j; ++k) shownRow[k] = StaleColor;
    throw;
  }
  return j;
}

}  // namespace

std::int32_t PresentFrame(const TColorGrid& work, TColorGrid& shown, TPaintCanvas& canvas) {
  std::int32_t runs = 0;
  for (int r = 0; r < GridSize; ++r) {
    const TColor* workRow = work.Cells[r];
    const TColor* shownRow = shown.Cells[r];
    int j = 0;  // column j - 200
    while (true) {
      while (j < GridSize && workRow[j] == shownRow[j]) ++j;
      if (j == GridSize) break;
      j = PaintRun(work, shown, canvas, r, j);
      ++runs;
    }
  }
  return runs;
}

std::int32_t PresentChanges(const TColorGrid& work, TColorGrid& shown, TComposed composed, TChangedCells& changed,
                            TMirrorRecord& record, TPaintCanvas& canvas) {
  // A grid made anew carries no marks worth reading.
  if (composed == TComposed::Whole) record.Forget();
  if (!record.Known) {
    // Nothing is known of the mirror until it has been compared whole; a
    // canvas error part way leaves it so.
    const std::int32_t runs = PresentFrame(work, shown, canvas);
    changed.Clear();
    record.Known = true;
    return runs;
  }
  std::int32_t runs = 0;
  for (int r = changed.NextRow(0); r < GridSize; r = changed.NextRow(r + 1)) {
    const TColor* workRow = work.Cells[r];
    const TColor* shownRow = shown.Cells[r];
    int j = 0;
    while (true) {
      // An unmarked cell already shows its work colour, so the skip goes from
      // mark to mark.
      j = changed.NextCell(r, j);
      while (j < GridSize && workRow[j] == shownRow[j]) j = changed.NextCell(r, j + 1);
      if (j == GridSize) break;
      try {
        j = PaintRun(work, shown, canvas, r, j);
      } catch (...) {
        record.Known = false;
        throw;
      }
      ++runs;
    }
    // Only now: should the canvas fail within the row, its marks stay.
    changed.ClearRow(r);
  }
  return runs;
}

void MarkShownStale(TColorGrid& shown, TMirrorRecord& record) {
  for (auto& row : shown.Cells)
    for (TColor& cell : row) cell = StaleColor;
  record.Known = false;
}

}  // namespace selvane
