// The animation as the window holds it, and the one path time takes through
// it: show time prepares the scene and takes the first clock reading; each
// frame takes one reading, forms the elapsed time, the phase and the star step
// from it, composes the picture and paints what changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "paint/paint.h"
#include "present/presenter.h"
#include "scene/changed_cells.h"
#include "scene/frame_cache.h"
#include "scene/scene.h"

namespace selvane {

// The scene and the records kept of it. The frame step owns its record of
// the picture it composed, and the presenter its record of the window's
// mirror; neither touches the other's. What passes between them is the
// changed-cells record: the frame step only marks the cells it changes, and
// the presenter only takes off the marks of what it has painted.
struct TAnimation {
  TScene Scene;
  TFrameCache Cache;      // the frame step's
  TChangedCells Changed;  // marked by the frame step, cleared by the presenter
  TMirrorRecord Mirror;   // the presenter's

  // Made once, zero-filled (see MakeAnimation), and large. Its memory is
  // asked for in blocks aligned to 2 MiB, which the system may back with
  // large pages: the first touch of fresh memory is what show time mostly
  // pays for, and one large page costs far less than the hundreds of small
  // ones it replaces.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

// A new animation, every field zero.
std::unique_ptr<TAnimation> MakeAnimation();

// Show time: the scene prepared (orientation, phase 0, star table), the frame
// step's record made for it, then the first clock reading taken, after the
// star table is full.
void PrepareShow(TAnimation& animation);
template <class ReadClock>
void ShowTime(TAnimation& animation, ReadClock&& readClock) {
  PrepareShow(animation);
  animation.Scene.LastTime = static_cast<std::int32_t>(readClock());
}

// An animation as a window has it once shown and first painted: show time at
// the given reading, and the mirror all stale. What the renderer, the
// benchmarks and the tests start from.
std::unique_ptr<TAnimation> ShownAnimation(std::uint32_t showReading);

// The window's picture is no longer known (a paint request): the next frame
// repaints the whole window.
void MarkShownStale(TAnimation& animation);

struct TFrameReport {
  std::int32_t Reading;  // the clock reading, as NowTime holds it
  std::int32_t Elapsed;  // ms since the previous frame
  double Phase;          // the arm phase of this frame
  std::int32_t Runs;     // runs the presenter painted
};

// One frame: the clock reading into NowTime, Phase advanced, the disc and the
// stars into WorkGrid as DrawGalaxy and MoveStars would draw them, the changed
// runs painted as PresentFrame would paint them, and finally NowTime into
// LastTime. An error raised by the canvas leaves the frame at that point with
// LastTime unchanged, so the next frame covers both.
TFrameReport FrameTick(TAnimation& animation, TPaintCanvas& canvas, std::uint32_t clockReading);

}  // namespace selvane
