// Paints only what differs between the composed frame and the window's
// mirror, one filled rectangle one pixel tall per run.
#include "presenter.h"

namespace selvane {

std::int32_t PresentFrame(TScene& scene, TPaintCanvas& canvas) {
  std::int32_t runs = 0;
  for (int i = GridMin; i <= GridMax; ++i) {
    const TColor* work = scene.WorkGrid.Row(i);
    TColor* shown = scene.ShownGrid.Row(i);
    int j = 0;  // index into the row; column j - 200
    while (true) {
      while (j < GridSize && work[j] == shown[j]) ++j;
      if (j == GridSize) break;
      // A run takes in every following cell of its colour, whatever the
      // mirror holds there; cells already showing it are filled again.
      const int start = j;
      const TColor color = work[start];
      shown[j++] = color;
      while (j < GridSize && work[j] == color) shown[j++] = color;
      ++runs;
      canvas.SetBrushColor(color);
      canvas.FillRect(TRect{start, i - GridMin, j, i - GridMin + 1});
    }
  }
  return runs;
}

void MarkShownStale(TScene& scene) {
  for (auto& row : scene.ShownGrid.Cells)
    for (TColor& cell : row) cell = StaleColor;
}

}  // namespace selvane
