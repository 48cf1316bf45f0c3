// Bringing the finished frame onto the window: only the horizontal runs that
// differ from what the window shows are painted.
#pragma once

#include <cstdint>

#include "canvas.h"
#include "scene.h"

namespace selvane {

// Paints every run of WorkGrid that starts at a cell differing from
// ShownGrid and brings ShownGrid up to date. Returns the number of runs
// painted (each is one brush colour and one fill).
std::int32_t PresentFrame(TScene& scene, TPaintCanvas& canvas);

// The same canvas calls and the same ShownGrid as PresentFrame, found by
// looking only at the cells the frame step has marked as changed, while the
// mirror is known to match WorkGrid everywhere else (see TScene::Changed).
// Otherwise it is PresentFrame.
std::int32_t PresentChanges(TScene& scene, TPaintCanvas& canvas);

// The window's picture is no longer known: every cell of the mirror becomes
// stale, so the next frame repaints the whole window.
void MarkShownStale(TScene& scene);

}  // namespace selvane
