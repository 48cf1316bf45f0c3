// The galaxy disc, tilted and turned on the window: black outside, the core
// in one colour, and six spiral arms shaded cell by cell in between.
#include "scene/arm_shade.h"
#include "scene/scene.h"

namespace selvane {

void TScene::ShadeArmSpan(int Row, int First, int Last) {
  TColor* cells = WorkGrid.Row(Row);
  for (int col = First; col <= Last; ++col)
    cells[col - GridMin] = RampColor(ShadeLevel(ArmPointAt(AxisCos, AxisSin, TiltCos, Row, col), Phase));
}

void TScene::DrawGalaxy() {
  for (int y = GridMin; y <= GridMax; ++y) {
    TColor* cells = WorkGrid.Row(y);
    const TDiscRow row = DiscRowAt(AxisCos, AxisSin, TiltCos, y);
    if (!row.MeetsDisc) {
      for (int x = GridMin; x <= GridMax; ++x) cells[x - GridMin] = 0;
      continue;
    }
    for (int x = GridMin; x < row.DiscFirst; ++x) cells[x - GridMin] = 0;
    for (int x = row.DiscLast + 1; x <= GridMax; ++x) cells[x - GridMin] = 0;
    if (!row.MeetsCore) {
      ShadeArmSpan(y, row.DiscFirst, row.DiscLast);
      continue;
    }
    for (int x = row.CoreFirst; x <= row.CoreLast; ++x) cells[x - GridMin] = CoreColor;
    ShadeArmSpan(y, row.DiscFirst, row.CoreFirst - 1);
    ShadeArmSpan(y, row.CoreLast + 1, row.DiscLast);
  }
}

}  // namespace selvane
