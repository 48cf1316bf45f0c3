// selvane-render: frames of the animation without a window, made by the same
// frame step as the window's timer, with the same presenter painting a pixel
// canvas, so a picture shows exactly what the window would.
//
// A frame's line goes out only once all its files are in place, so every line
// names a finished frame. A stop signal is taken only between pieces of work:
// the file being written is removed, the lines of the finished frames go out,
// and the program ends by that signal.
//
// Pictures (PNG files, RGB video) are encoded by worker threads while the next
// frames are made; the frames come back in order, and this thread writes
// every file and every stream, as it would alone.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tools/frame_files.h"
#include "tools/frame_outputs.h"
#include "tools/line_output.h"
#include "tools/message_text.h"
#include "tools/picture_workers.h"
#include "tools/pixel_canvas.h"
#include "tools/render_options.h"
#include "tools/render_progress.h"
#include "tools/render_streams.h"
#include "tools/system_calls.h"
#include "tools/system_text.h"

using namespace selvane;

namespace {

int Fail(const std::string& message) {
  WriteToStandardError("selvane-render: " + Printable(message) + "\n");
  return 2;
}

// How many threads encode the pictures: SELVANE_RENDER_THREADS when it holds
// a whole number from 0 to 64, where 0 encodes them on the render's own
// thread (for an emulator whose threads do not work, or to leave the other
// processors alone); otherwise one for each processor the render may use, or
// none with only one.
int WorkerThreads() {
  constexpr int MostThreads = 64;
  if (const char* given = std::getenv("SELVANE_RENDER_THREADS")) {
    int threads = -1;
    const char* end = given + std::strlen(given);
    const auto [ptr, ec] = std::from_chars(given, end, threads);
    if (ec == std::errc() && ptr == end && *given != '\0' && threads >= 0 && threads <= MostThreads) return threads;
  }
  const int processors = std::min(UsableProcessors(), MostThreads);
  return processors > 1 ? processors : 0;
}

// A render once its streams are open: makes the frames in order, hands each
// to the picture workers and writes it out when it comes back, and ends,
// however it ends, with the lines of the finished frames out.
class TFrameLoop {
 public:
  TFrameLoop(const TRenderOptions& options, TRenderSignals& signals, TRenderStreams& streams);
  TFrameLoop(const TFrameLoop&) = delete;
  TFrameLoop& operator=(const TFrameLoop&) = delete;

  // The exit status.
  int Run();

 private:
  // Writes out the oldest frames handed over: those encoded already, and with
  // wait the oldest of all, once it is.
  bool TakeBack(bool wait);
  // Writes out a frame through every output, in frame order.
  bool WriteOut(const TPictureJob& frame);
  // Ends a render that cannot go on: no part file is left, the lines of the
  // finished frames go out, and the error line takes the place of the progress
  // line rather than joining it. Ends the process by a stop signal that came.
  int EndEarly();

  const TRenderOptions& Options_;
  TRenderSignals& Signals_;
  TRenderStreams& Streams_;
  // As at show time: orientation, Phase 0, the star table, the first clock
  // reading; and the mirror all stale, as after the window's first paint.
  std::unique_ptr<TAnimation> Animation_;
  // The picture is kept only when it is wanted.
  std::unique_ptr<TPixelCanvas> Pixels_;
  TNullCanvas Nowhere_;
  std::vector<std::unique_ptr<TFrameOutput>> Outputs_;
  TRenderProgress Progress_;
  TPictureWorkers Workers_;
  // Frames that write files or video look for a stop signal at every frame;
  // others only every so many frames, where a look would cost more than the
  // frame.
  bool LookEveryFrame_;
  std::string Why_;  // why the render ends early; empty for a stop signal or a stream that failed
  long long Published_ = 0;
};

TFrameLoop::TFrameLoop(const TRenderOptions& options, TRenderSignals& signals, TRenderStreams& streams)
    : Options_(options),
      Signals_(signals),
      Streams_(streams),
      Animation_(ShownAnimation(options.Start)),
      Pixels_(!options.PngDir.empty() || streams.Video() ? std::make_unique<TPixelCanvas>() : nullptr),
      Outputs_(FrameOutputs(options, streams.Video(), streams.Lines(), signals)),
      Progress_(TRenderProgress::WantedOnStderr() ? stderr : nullptr, static_cast<long long>(options.Offsets.size()),
                TRenderProgress::TClock::now(), [] { return TerminalColumns(StandardErrorFd); }),
      Workers_(!options.PngDir.empty(), streams.Video() != nullptr, !options.RawDir.empty(),
               Pixels_ ? WorkerThreads() : 0),
      LookEveryFrame_(Pixels_ || !options.RawDir.empty()) {}

int TFrameLoop::Run() {
  constexpr long long FramesBetweenLooks = 64;
  TPaintCanvas& canvas = Pixels_ ? static_cast<TPaintCanvas&>(*Pixels_) : Nowhere_;
  long long frame = 0;
  for (const std::int64_t offset : Options_.Offsets) {
    if ((LookEveryFrame_ || frame % FramesBetweenLooks == 0) && Signals_.Arrived()) return EndEarly();
    // The reading modulo 2^32, held as the window holds it.
    const auto reading = static_cast<std::uint32_t>(Options_.Start + static_cast<std::uint64_t>(offset));
    const TFrameReport report = FrameTick(*Animation_, canvas, reading);
    if (Workers_.Full() && !TakeBack(true)) return EndEarly();
    TPictureJob& job = Workers_.Next();
    job.Frame = frame;
    job.Report = report;
    Workers_.Hand(Pixels_.get(), Animation_->Scene.WorkGrid);
    if (!TakeBack(false)) return EndEarly();
    ++frame;
  }
  while (!Workers_.Empty()) {
    if (Signals_.Arrived() || !TakeBack(true)) return EndEarly();
  }
  if (!Streams_.Flush()) return EndEarly();
  if (Why_ = Streams_.Close(); !Why_.empty()) return EndEarly();
  Progress_.Clear();
  return 0;
}

bool TFrameLoop::TakeBack(bool wait) {
  while (TPictureJob* job = Workers_.Oldest(wait)) {
    if (!job->Encoded) {
      Why_ = "cannot encode frame " + std::to_string(job->Frame) + ": out of memory";
      return false;
    }
    if (!WriteOut(*job)) return false;
    Workers_.Done();
    wait = false;
  }
  return true;
}

bool TFrameLoop::WriteOut(const TPictureJob& frame) {
  for (const auto& output : Outputs_)
    if (!output->Write(frame, Why_)) return false;
  for (const auto& output : Outputs_)
    if (!output->Publish(frame, Why_)) return false;
  Progress_.Update(++Published_, TRenderProgress::TClock::now());
  return true;
}

int TFrameLoop::EndEarly() {
  for (const auto& output : Outputs_) output->Discard();
  if (TLineOutput* lines = Streams_.Lines()) lines->Flush();
  Progress_.Clear();
  if (Signals_.Caught()) return Signals_.EndAsCaught();
  if (Why_.empty()) Why_ = Streams_.Failure();
  Streams_.RemoveFailed();
  return Fail(Why_);
}

int Render(const std::vector<std::string>& arguments) {
  UseBinaryMode(StandardOutputFd);
  TRenderSignals signals;
  TLineOutput out(StandardOutputFd, signals);

  TRenderOptions options;
  std::string message;
  if (CommandLineAtSystemLimit())
    return Fail("the command line is as long as the system allows and may have been cut there: give --at fewer "
                "frames, or use --every");
  std::vector<const char*> words{"selvane-render"};
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  switch (ParseRenderOptions(static_cast<int>(words.size()), words.data(), options, message)) {
    case TParseResult::Help:
    case TParseResult::Version:
      if (!out.Add(message) || !out.Flush()) return signals.Caught() ? signals.EndAsCaught() : Fail(out.Error());
      return 0;
    case TParseResult::Error:
      return Fail(message + " (see --help)");
    case TParseResult::Run:
      break;
  }
  for (const std::string* dir : {&options.PngDir, &options.RawDir}) {
    if (dir->empty()) continue;
    message = PrepareOutputDir(*dir);
    if (!message.empty()) return Fail(message);
  }

  TRenderStreams streams(options, signals, out);
  if (message = streams.SamePlace(); !message.empty()) return Fail(message);
  if (!streams.Open(message)) return signals.Caught() ? signals.EndAsCaught() : Fail(message);
  if (message = streams.SamePlace(); !message.empty()) return Fail(message);

  TFrameLoop loop(options, signals, streams);
  return loop.Run();
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Render(ArgumentsOf(argc, argv)); }
#else
int main(int argc, char** argv) { return Render(ArgumentsOf(argc, argv)); }
#endif
