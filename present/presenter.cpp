// Paints only what differs between the composed frame and the window's
// mirror, one filled rectangle one pixel tall per run.
#include "presenter.h"

namespace selvane {

namespace {

// Paints the run that starts at the differing cell `start` of row `r` and
// returns the first column after it. A run takes in every following cell of
// its colour, whatever the mirror holds there; cells already showing it are
// filled again.
//
// Should the window refuse the fill, the run was not drawn, so its cells must
// not count as shown: they become stale and the mirror is no longer trusted as
// a whole, so the next frame compares every cell and paints them again. The
// error then goes on to the caller.
int PaintRun(TScene& scene, TPaintCanvas& canvas, int r, int start) {
  const TColor* work = scene.WorkGrid.Cells[r];
  TColor* shown = scene.ShownGrid.Cells[r];
  const TColor color = work[start];
  int j = start;
  shown[j++] = color;
  while (j < GridSize && work[j] == color) shown[j++] = color;
  try {
    canvas.SetBrushColor(color);
    canvas.FillRect(TRect{start, r, j, r + 1});
  } catch (...) {
    for (int k = start; k < j; ++k) shown[k] = StaleColor;
    scene.MirrorKnown = false;
    throw;
  }
  return j;
}

}  // namespace

std::int32_t PresentFrame(TScene& scene, TPaintCanvas& canvas) {
  // Until the whole mirror has been brought up to date nothing is known of it;
  // a canvas error part way leaves it so.
  scene.MirrorKnown = false;
  std::int32_t runs = 0;
  for (int r = 0; r < GridSize; ++r) {
    const TColor* work = scene.WorkGrid.Cells[r];
    TColor* shown = scene.ShownGrid.Cells[r];
    int j = 0;  // column j - 200
    while (true) {
      while (j < GridSize && work[j] == shown[j]) ++j;
      if (j == GridSize) break;
      j = PaintRun(scene, canvas, r, j);
      ++runs;
    }
  }
  scene.Changed.Clear();
  scene.MirrorKnown = true;
  return runs;
}

std::int32_t PresentChanges(TScene& scene, TPaintCanvas& canvas) {
  if (!scene.MirrorKnown) return PresentFrame(scene, canvas);
  TChangedCells& changed = scene.Changed;
  std::int32_t runs = 0;
  for (int r = changed.NextRow(0); r < GridSize; r = changed.NextRow(r + 1)) {
    const TColor* work = scene.WorkGrid.Cells[r];
    TColor* shown = scene.ShownGrid.Cells[r];
    int j = 0;
    while (true) {
      // An unmarked cell already shows its work colour, so the skip goes from
      // mark to mark.
      j = changed.NextCell(r, j);
      while (j < GridSize && work[j] == shown[j]) j = changed.NextCell(r, j + 1);
      if (j == GridSize) break;
      j = PaintRun(scene, canvas, r, j);
      ++runs;
    }
    // Only now: should the canvas fail within the row, its marks stay for the
    // next frame.
    changed.ClearRow(r);
  }
  return runs;
}

void MarkShownStale(TScene& scene) {
  for (auto& row : scene.ShownGrid.Cells)
    for (TColor& cell : row) cell = StaleColor;
  scene.MirrorKnown = false;
}

}  // namespace selvane
