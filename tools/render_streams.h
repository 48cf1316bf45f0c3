// The streams named on selvane-render's command line: the video and the
// lines, each on standard output or in a file opened as a shell opens one for
// a redirection.
//
// Two of them that are one file (one name through a link, /dev/stdout beside
// standard output) would write into each other: SamePlace looks at them by
// name before anything is emptied, and again once they are open, for names
// that reached nothing before.
//
// A file that could not be written whole goes, as a frame's file does: no
// partial file is left. A pipe or a device is left as it is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "system/stop_signals.h"
#include "tools/line_output.h"
#include "tools/render_options.h"

namespace selvane {

class TRenderStreams {
 public:
  // standardOutput: the render's own, where "-" and the lines go by default.
  TRenderStreams(const TRenderOptions& options, TStopSignals& signals, TLineOutput& standardOutput);
  ~TRenderStreams();
  TRenderStreams(const TRenderStreams&) = delete;
  TRenderStreams& operator=(const TRenderStreams&) = delete;

  // The message that refuses two places that are one file; empty when each
  // has its own.
  std::string SamePlace() const;
  // Opens the video, then the lines. False, with message, when one cannot be
  // opened, or a stop signal came while it waited for a named pipe's reader.
  bool Open(std::string& message);

  // Where the video frames go, and the frame lines; nullptr for none (the
  // lines, when the video goes to standard output and --lines is not given).
  TLineOutput* Video() const { return Video_; }
  TLineOutput* Lines() const { return Lines_; }

  // Writes out what the lines and then the video hold; false when one failed
  // (see Failure) or a stop signal came.
  bool Flush();
  // Closes the files, the last opened first: empty, or why one failed, which
  // is then removed. Some file systems report a full disk only on closing.
  std::string Close();
  // Why a stream failed, the video's reason before the lines'; empty when
  // none did.
  std::string Failure() const;
  // Removes the files whose streams failed.
  void RemoveFailed();

 private:
  struct TPlace {
    std::string Said;  // as a message names it
    std::string Path;  // StandardOutputName for standard output
    int Fd = -1;
  };
  struct TFile {
    std::string Path;
    int Fd;  // -1 once closed
    std::unique_ptr<TLineOutput> Stream;
  };
  TLineOutput* OpenStream(const std::string& path, std::string& message);

  const TRenderOptions& Options_;
  TStopSignals& Signals_;
  TLineOutput& StandardOutput_;
  std::vector<TPlace> Places_;
  std::vector<TFile> Files_;  // in the order they were opened
  TLineOutput* Video_ = nullptr;
  TLineOutput* Lines_ = nullptr;
};

}  // namespace selvane
