// Bringing the finished frame onto the window: only the horizontal runs that
// differ from what the window shows are painted.
#pragma once

#include <cstdint>

#include "paint/paint.h"
#include "scene/changed_cells.h"
#include "scene/color.h"
#include "scene/frame_cache.h"

namespace selvane {

// What the presenter knows of its mirror beyond the cells themselves: while
// Known, ShownGrid equals WorkGrid wherever the changed-cells record that the
// frame step fills has no mark.
struct TMirrorRecord {
  bool Known = false;

  void Forget() { Known = false; }
};

// Paints every run of work that starts at a cell differing from shown and
// brings shown up to date. Returns the number of runs painted (each is one
// brush colour and one fill).
std::int32_t PresentFrame(const TColorGrid& work, TColorGrid& shown, TPaintCanvas& canvas);

// The same canvas calls and the same mirror as PresentFrame, found by looking
// only at the cells marked in changed while the record is Known and the frame
// was not composed whole; otherwise PresentFrame. The marks of every row
// brought up to date are taken off, so the next frame's marks start from
// there. A fill that fails leaves its run stale, the marks of its row in
// place and the record no longer Known.
std::int32_t PresentChanges(const TColorGrid& work, TColorGrid& shown, TComposed composed, TChangedCells& changed,
                            TMirrorRecord& record, TPaintCanvas& canvas);

// The window's picture is no longer known: every cell of the mirror becomes
// stale, so the next frame repaints the whole window.
void MarkShownStale(TColorGrid& shown, TMirrorRecord& record);

}  // namespace selvane
