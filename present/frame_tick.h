// One frame, from a clock reading to the painted window. The window's timer
// and the headless renderer both make their frames through this.
#pragma once

#include <cstdint>

#include "canvas.h"
#include "scene.h"

namespace selvane {

struct TFrameReport {
  std::int32_t Elapsed;  // ms since the previous frame
  std::int32_t Runs;     // runs the presenter painted
};

// Takes the clock reading into NowTime, advances Phase, draws the disc and
// the stars into WorkGrid, presents it on the canvas and finally moves
// NowTime into LastTime. An error raised by the canvas leaves the frame at
// that point with LastTime unchanged, so the next frame covers both.
//
// A frame costs only what changed since the one before: it relies on WorkGrid
// and ShownGrid being changed between frames only by MarkShownStale and the
// scene's own operations. Code that writes their cells directly calls
// TScene::ForgetGrids, and the next frame is made and painted in full.
TFrameReport FrameTick(TScene& scene, TPaintCanvas& canvas, std::uint32_t clockReading);

}  // namespace selvane
