// selvane-render: frames of the animation without a window, made by the same
// frame step as the window's timer, with the same presenter painting a pixel
// canvas, so a picture shows exactly what the window would.
//
// A frame's line goes to standard output only once all its files are in
// place, so every line names a finished frame. A stop signal is taken only
// between pieces of work: the file being written is removed, the lines of the
// finished frames go out, and the program ends by that signal.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tools/frame_line.h"
#include "tools/frame_files.h"
#include "tools/line_output.h"
#include "tools/png_encoder.h"
#include "tools/message_text.h"
#include "tools/pixel_canvas.h"
#include "tools/render_options.h"
#include "tools/render_progress.h"
#include "tools/system_calls.h"
#include "tools/system_text.h"

using namespace selvane;

namespace {

int Fail(const std::string& message) {
  WriteToStandardError("selvane-render: " + Printable(message) + "\n");
  return 2;
}

int Render(const std::vector<std::string>& arguments) {
  UseBinaryMode(StandardOutputFd);
  TStopSignals signals;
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

  // As at show time: orientation, Phase 0, the star table, the first clock
  // reading; and the mirror all stale, as after the window's first paint.
  auto animation = ShownAnimation(options.Start);

  // The picture is kept only when it is wanted.
  std::unique_ptr<TPixelCanvas> pixels;
  if (!options.PngDir.empty()) pixels = std::make_unique<TPixelCanvas>();
  TNullCanvas nowhere;
  TPaintCanvas& canvas = pixels ? static_cast<TPaintCanvas&>(*pixels) : nowhere;

  const auto frameCount = static_cast<long long>(options.Offsets.size());
  const int digits = FrameNameDigits(frameCount);
  TFrameFiles pngFiles(options.PngDir, "png", digits);
  TFrameFiles rawFiles(options.RawDir, "raw", digits);
  TPngEncoder png;
  const std::function<bool()> stopping = [&signals] { return signals.Arrived(); };

  TRenderProgress progress(TRenderProgress::WantedOnStderr() ? stderr : nullptr, frameCount,
                           TRenderProgress::TClock::now(), [] { return TerminalColumns(StandardErrorFd); });
  // Lines of finished frames go out before the render ends, however it ends;
  // the error line takes the place of the progress line rather than joining it.
  // why is empty when standard output failed or a stop signal came.
  const auto endEarly = [&](const std::string& why) {
    pngFiles.Discard();
    rawFiles.Discard();
    out.Flush();
    progress.Clear();
    if (signals.Caught()) return signals.EndAsCaught();
    return Fail(why.empty() ? out.Error() : why);
  };

  // Frames that write files look for a stop signal at every write; others
  // only every so many frames, where a look would cost more than the frame.
  const bool writesFiles = pixels || !options.RawDir.empty();
  constexpr long long FramesBetweenLooks = 64;
  long long frame = 0;
  for (const std::int64_t offset : options.Offsets) {
    if ((writesFiles || frame % FramesBetweenLooks == 0) && signals.Arrived()) return endEarly({});
    // The reading modulo 2^32, held as the window holds it.
    const auto reading = static_cast<std::uint32_t>(options.Start + static_cast<std::uint64_t>(offset));
    const TFrameReport report = FrameTick(*animation, canvas, reading);

    // Both files of the frame are written before either takes its final name.
    if (pixels) {
      if (!png.Encode(*pixels)) return endEarly("cannot encode frame " + std::to_string(frame) + ": out of memory");
      switch (pngFiles.Write(frame, png.Bytes(), stopping, message)) {
        case TWriteResult::Written: break;
        case TWriteResult::Failed: return endEarly(message);
        case TWriteResult::Interrupted: return endEarly({});
      }
    }
    if (!options.RawDir.empty()) {
      switch (rawFiles.Write(frame, RawGridBytes(animation->Scene.WorkGrid), stopping, message)) {
        case TWriteResult::Written: break;
        case TWriteResult::Failed: return endEarly(message);
        case TWriteResult::Interrupted: return endEarly({});
      }
    }
    if ((pixels && !pngFiles.Publish(message)) || (!options.RawDir.empty() && !rawFiles.Publish(message)))
      return endEarly(message);

    const TFrameLine line = FormatFrameLine(frame, report);
    if (!out.Add({line.Text, static_cast<std::size_t>(line.Length)})) return endEarly({});
    ++frame;
    progress.Update(frame, TRenderProgress::TClock::now());
  }
  if (!out.Flush()) return endEarly({});
  progress.Clear();
  return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Render(ArgumentsOf(argc, argv)); }
#else
int main(int argc, char** argv) { return Render(ArgumentsOf(argc, argv)); }
#endif
