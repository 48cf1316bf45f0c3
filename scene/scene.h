// The state every frame is made of, and the operations that make a frame's
// picture: the star field, the galaxy disc with its core and arms, and the
// stars moved and blended over it. Pure computation: no window, no clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arm_table.h"
#include "changed_cells.h"
#include "color.h"
#include "disc_row.h"

namespace selvane {

inline constexpr int StarCount = 2000;

struct TStar {
  std::int32_t X;      // across the line of sight, along the columns
  std::int32_t Y;      // across the line of sight, along the rows
  std::int32_t Z;      // current depth
  std::int32_t Range;  // period by which Z is raised once it reaches 0 or below
  TColor Color;
};

// A cell a star was blended into.
struct TStarPlot {
  std::int16_t Row, Col;
};

// Elapsed milliseconds between two readings of the 32-bit clock: their
// difference modulo 2^32, read as signed. This stays right when the clock
// wraps through 0 and when the signed view of the readings steps across 2^31.
constexpr std::int32_t ElapsedMs(std::int32_t now, std::int32_t last) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(last));
}

// Star step of one frame: a depth unit per 100 ms, to the nearest whole unit,
// halves to even.
std::int32_t StarStep(std::int32_t elapsedMs);

// Phase after a frame of the given elapsed time: advanced by 0.2 per second
// and reduced below 1 by whole units.
double AdvancePhase(double phase, std::int32_t elapsedMs);

// The scene. It must start zero-filled (value-initialise it: TScene{} or
// new TScene()); it is large, so it lives on the heap and is made once.
struct TScene {
  double TiltCos;  // cos 70 deg: the disc's inclination factor
  double AxisCos;  // cos 30 deg: the turn of the disc's long axis
  double AxisSin;  // sin 30 deg
  TStar Stars[StarCount + 1];  // Stars[1] to Stars[2000]; element 0 is unused
  TColorGrid ShownGrid;        // what the window shows, or StaleColor
  TColorGrid WorkGrid;         // the frame being composed
  double Phase;                // arm phase, 0 <= Phase < 1 between frames
  std::int32_t LastTime;       // clock reading of the previous frame
  std::int32_t NowTime;        // clock reading of the current frame
  std::uint32_t RandomState;   // the star generator's whole state, 0 at start

  // Show-time preparation: the disc orientation, Phase 0, the star table and
  // the arm table for that orientation.
  void Prepare();
  void SetOrientation();

  double RandomDraw();
  void InitStars();

  TDiscRow DiscRow(int y) const;
  void DrawGalaxy();
  void ShadeArmSpan(int Row, int First, int Last);

  void MoveStars();
  void PlotStar(int Row, int Col, TColor StarColor);

  // The frame step's own record of what the grids hold, so that a frame does
  // work only where something can have changed (see ComposeFrame). The
  // operations above keep it true; code that writes cells of WorkGrid or
  // ShownGrid directly between frames calls ForgetGrids afterwards. Phase and
  // the star table may be changed freely: a frame checks them itself.
  TArmTable Arms;        // made by Prepare for the show orientation
  bool FrameKnown;       // WorkGrid holds the disc at ComposedPhase with StarPlots over it
  bool MirrorKnown;      // ShownGrid equals WorkGrid wherever Changed has no mark
  double ComposedPhase;
  std::uint8_t ArmLevels[TArmTable::CellCapacity];  // each span cell's level at ComposedPhase
  TColor StarLight[TArmTable::CellCapacity];         // the stars blended into each span cell
  TStar MovedStars[StarCount + 1];                   // the star table as the last frame left it
  std::int32_t StarPlotCount;
  TStarPlot StarPlots[4 * StarCount];                // the cells the last frame's stars lit
  TChangedCells Changed;

  void ForgetGrids() { FrameKnown = MirrorKnown = false; }

  // A scene is made once and is large. Its memory is asked for in blocks
  // aligned to 2 MiB, which the system may back with large pages: the first
  // touch of fresh memory is what show time mostly pays for, and one large
  // page costs far less than the several hundred small ones it replaces.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  // Brings WorkGrid to this frame's picture, exactly what DrawGalaxy followed
  // by MoveStars would leave in it, and marks in Changed every cell it may
  // have changed. Between frames of the frame step it touches only the cells
  // whose shade or stars can differ from the previous frame's.
  void ComposeFrame();
  // Its two halves, for timing them apart: the disc's shades at Phase, and
  // the stars moved by this frame's step (NowTime - LastTime) and blended in.
  // They may be called only as ComposeFrame calls them, once a frame has
  // made the record (FrameKnown) and with Phase in [0, 1).
  void ComposeDisc();
  void ComposeStars();

 private:
  void ComposeWhole();
  void PlotStars(std::int32_t step);
  TColor DiscColorAt(int row, int col) const;
  bool ArmTableServes() const;
};

}  // namespace selvane
