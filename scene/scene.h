// The state every frame is made of, and the scene's own operations that make
// a frame's picture as the formulas read: the star field, the galaxy disc
// with its core and arms, and the stars moved and blended over it. Pure
// computation: no window, no clock. The frame step makes the same pictures
// faster (frame_cache.h); these operations are the ones it must agree with.
#pragma once

#include <cstdint>

#include "scene/color.h"
#include "scene/disc_row.h"

namespace selvane {

inline constexpr int StarCount = 2000;

struct TStar {
  std::int32_t X;      // across the line of sight, along the columns
  std::int32_t Y;      // across the line of sight, along the rows
  std::int32_t Z;      // current depth
  std::int32_t Range;  // period by which Z is raised once it reaches 0 or below
  TColor Color;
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

// The scene. It must start zero-filled (value-initialise it: the tables and
// grids have no initialisers of their own); it is large, so it lives on the
// heap inside the animation that owns it.
struct TScene {
  double TiltCos = 0;  // cos 70 deg: the disc's inclination factor
  double AxisCos = 0;  // cos 30 deg: the turn of the disc's long axis
  double AxisSin = 0;  // sin 30 deg
  TStar Stars[StarCount + 1];     // Stars[1] to Stars[2000]; element 0 is unused
  TColorGrid ShownGrid;           // what the window shows, or StaleColor
  TColorGrid WorkGrid;            // the frame being composed
  double Phase = 0;               // arm phase, 0 <= Phase < 1 between frames
  std::int32_t LastTime = 0;      // clock reading of the previous frame
  std::int32_t NowTime = 0;       // clock reading of the current frame
  std::uint32_t RandomState = 0;  // the star generator's whole state, 0 at start

  // Show-time preparation: the disc orientation, Phase 0 and the star table.
  void Prepare();
  void SetOrientation();

  double RandomDraw();
  void InitStars();

  // Every cell of WorkGrid: black, the core, or shaded by ShadeArmSpan.
  void DrawGalaxy();
  // Shades cells First..Last of a row from their disc point and Phase.
  void ShadeArmSpan(int Row, int First, int Last);

  // Moves every star by the step of NowTime - LastTime and blends the
  // visible ones into WorkGrid.
  void MoveStars();
  void MoveStarsBy(std::int32_t step);
  void PlotStar(int Row, int Col, TColor StarColor);
};

}  // namespace selvane
