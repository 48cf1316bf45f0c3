// The line selvane-render prints for each finished frame: what scripts read
// from its standard output.
#pragma once

#include "present/animation.h"

namespace selvane {

// A frame's line, newline included:
// "frame=<k> now=<reading> elapsed=<ms> phase=<%.17g> runs=<runs>\n".
struct TFrameLine {
  char Text[128];  // the longest line, with every number at its widest, takes 110
  int Length = 0;
};
TFrameLine FormatFrameLine(long long frame, const TFrameReport& report);

}  // namespace selvane
