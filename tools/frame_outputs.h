// Where the frames of selvane-render go: the PNG pictures, the raw grids, the
// video and the lines, each behind one interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "system/stop_signals.h"
#include "tools/line_output.h"
#include "tools/picture_workers.h"
#include "tools/render_options.h"

namespace selvane {

// One output of a render. Each frame goes out in two steps: first every
// output writes what can still be taken back (a frame's file, under its
// temporary name), then each puts its part in place (the file under its
// final name, the video frame, the line). So a frame's files are all whole
// before either takes its final name, and its line goes out only once they
// have.
//
// Each step is false, with why set or left empty (a stop signal, or a stream
// that failed and says why itself), when the render must end.
class TFrameOutput {
 public:
  virtual ~TFrameOutput() = default;
  virtual bool Write(const TPictureJob&, std::string&) { return true; }
  virtual bool Publish(const TPictureJob& frame, std::string& why) = 0;
  // The render ends early: what Write left goes.
  virtual void Discard() {}
};

// The outputs options ask for, in the order a frame goes out through them:
// the PNG pictures, the raw grids, the video into video and the lines into
// lines (nullptr: none). A frame's file is given up as soon as a stop signal
// comes to signals.
std::vector<std::unique_ptr<TFrameOutput>> FrameOutputs(const TRenderOptions& options, TLineOutput* video,
                                                        TLineOutput* lines, TStopSignals& signals);

}  // namespace selvane
