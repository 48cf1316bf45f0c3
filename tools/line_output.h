// The streams of selvane-render, standard output first: the frame lines and
// the video, gathered and written with every write checked, so that what did
// not get out is reported rather than lost without a word.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "tools/system_calls.h"

namespace selvane {

class TLineOutput {
 public:
  // How long a render that has been told to stop keeps offering its last
  // lines to an output that takes nothing, a pipe whose reader has stalled.
  static constexpr int StopGraceMs = 1000;

  // name: what the stream is called in a message ("standard output", a file's name).
  TLineOutput(int fd, TStopSignals& signals, std::string name = "standard output");

  // Adds text. It is written out when the buffer is full, or at once when the
  // output is a terminal, where someone watches the frames come. False when a
  // write failed (Error says why) or when a stop signal came while the output
  // took nothing.
  bool Add(std::string_view text);

  // Writes out all that was added; false as for Add.
  bool Flush();

  // One line: what failed and why; empty when the output was given up for a
  // stop signal.
  const std::string& Error() const { return Failure_; }

 private:
  bool WriteOut(const char* data, std::size_t size);

  int Fd_;
  TStopSignals& Signals_;
  std::string Name_;
  bool Terminal_;
  std::size_t Piece_;  // the most one write is given
  bool Broken_ = false;  // a write failed or the output was given up: nothing more is tried
  std::string Failure_;
  std::size_t Used_ = 0;
  std::array<char, 16 * 1024> Buffer_;
};

}  // namespace selvane
