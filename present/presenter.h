// Bringing the finished frame onto the window: only the horizontal runs that
// differ from what the window shows are painted.
#pragma once

#include <cstdint>

#include "scene/changed_cells.h"
#include "scene/color.h"
#include "common/paint.h"

namespace selvane {

// What the presenter knows of its mirror beyond the cells themselves: while
// Known, ShownGrid equals WorkGrid wherever Changed has no mark. The frame
// step marks the cells it changes; the presenter clears the marks of what it
// has brought up to date.
struct TMirrorRecord {
  bool Known;
  TChangedCells Changed;

  void Forget() { Known = false; }
};

// Paints every run of work that starts at a cell differing from shown and
// brings shown up to date. Returns the number of runs painted (each is one
// brush colour and one fill).
std::int32_t PresentFrame(const TColorGrid& work, TColorGrid& shown, TPaintCanvas& canvas);

// The same canvas calls and the same mirror as PresentFrame, found by looking
// only at the marked cells while the record is Known; otherwise PresentFrame.
// A fill that fails leaves its run stale and the record no longer Known.
std::int32_t PresentChanges(const TColorGrid& work, TColorGrid& shown, TMirrorRecord& record,
                            TPaintCanvas& canvas);

// The window's picture is no longer known: every cell of the mirror becomes
// stale, so the next frame repaints the whole window.
void MarkShownStale(TColorGrid& shown, TMirrorRecord& record);

}  // namespace selvane
