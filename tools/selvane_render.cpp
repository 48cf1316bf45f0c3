// selvane-render: frames of the animation without a window, made by the same
// frame step as the window's timer, with the same presenter painting a pixel
// canvas, so a picture shows exactly what the window would.
#include <cstdio>
#include <memory>
#include <string>

#include "animation.h"
#include "frame_files.h"
#include "pixel_canvas.h"
#include "render_options.h"
#include "render_progress.h"

using namespace selvane;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "selvane-render: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TRenderOptions options;
  std::string message;
  switch (ParseRenderOptions(argc, argv, options, message)) {
    case TParseResult::Help:
      std::fputs(message.c_str(), stdout);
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

  TRenderProgress progress(TRenderProgress::WantedOnStderr() ? stderr : nullptr,
                           static_cast<long long>(options.Offsets.size()), TRenderProgress::TClock::now());
  // The error line takes the place of the progress line rather than joining it.
  const auto failMidway = [&progress](const std::string& why) {
    progress.Clear();
    return Fail(why);
  };
  long long frame = 0;
  for (const std::int64_t offset : options.Offsets) {
    // The reading modulo 2^32, held as the window holds it.
    const auto reading = static_cast<std::uint32_t>(options.Start + static_cast<std::uint64_t>(offset));
    const TFrameReport report = FrameTick(*animation, canvas, reading);
    const TFrameLine line = FormatFrameLine(frame, report);
    std::fwrite(line.Text, 1, static_cast<std::size_t>(line.Length), stdout);
    if (!options.PngDir.empty()) {
      message = WriteFramePng(options.PngDir + "/" + FrameFileName(frame, "png"), *pixels);
      if (!message.empty()) return failMidway(message);
    }
    if (!options.RawDir.empty()) {
      message = WriteFrameRaw(options.RawDir + "/" + FrameFileName(frame, "raw"), animation->Scene.WorkGrid);
      if (!message.empty()) return failMidway(message);
    }
    ++frame;
    progress.Update(frame, TRenderProgress::TClock::now());
  }
  progress.Clear();
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write to standard output");
}
