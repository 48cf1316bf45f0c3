// The galaxy disc, tilted and turned on the window: black outside, the core
// in one colour, and six spiral arms shaded cell by cell in between.
#include "arm_shade.h"
#include "scene.h"

namespace selvane {

bool TScene::ArmTableServes() const {
  // The table holds shades for phases in [0, 1) and for the orientation it
  // was made for; anything else is shaded in full.
  return Arms.ServesOrientation(TiltCos, AxisCos, AxisSin) && Phase >= 0 && Phase < 1;
}

void TScene::ShadeArmSpan(int Row, int First, int Last) {
  ForgetGrids();
  TColor* cells = WorkGrid.Row(Row);
  const bool table = ArmTableServes();
  for (int col = First; col <= Last; ++col) {
    const int cell = table ? Arms.IndexOf(Row, col) : -1;
    const std::int32_t level = cell >= 0 ? Arms.LevelAt(cell, Phase)
                                         : ShadeLevel(ArmPointAt(AxisCos, AxisSin, TiltCos, Row, col), Phase);
    cells[col - GridMin] = RampColor(level);
  }
}

TDiscRow TScene::DiscRow(int y) const {
  if (Arms.ServesOrientation(TiltCos, AxisCos, AxisSin)) return Arms.Rows[y - GridMin];
  return DiscRowAt(AxisCos, AxisSin, TiltCos, y);
}

void TScene::DrawGalaxy() {
  ForgetGrids();
  for (int y = GridMin; y <= GridMax; ++y) {
    TColor* cells = WorkGrid.Row(y);
    const TDiscRow row = DiscRow(y);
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
