// frame-timeline: the frames selvane-render makes, made either by the frame
// step or by the literal frame kept in the tests, with selvane-render's
// frame lines on standard output so the two can be compared line for line,
// and on request each frame's time summed up on standard error.
//
//   frame-timeline (fast | literal) [--times] <selvane-render's frame options>
//
// Only for measuring: the fills go nowhere, and no pictures are written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "present/animation.h"
#include "tests/support/literal_frame.h"
#include "tools/frame_line.h"
#include "tools/pixel_canvas.h"
#include "tools/render_options.h"

using namespace selvane;

namespace {

int Usage() {
  std::fputs("usage: frame-timeline (fast | literal) [--times] (--at T1,... | --every MS --count N) [--start MS]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  if (mode != "fast" && mode != "literal") return Usage();
  int first = 2;
  const bool times = argc > 2 && std::strcmp(argv[2], "--times") == 0;
  if (times) ++first;
  std::vector<const char*> args{"frame-timeline"};
  for (int k = first; k < argc; ++k) args.push_back(argv[k]);
  TRenderOptions options;
  std::string message;
  if (ParseRenderOptions(static_cast<int>(args.size()), args.data(), options, message) != TParseResult::Run) {
    std::fprintf(stderr, "frame-timeline: %s\n", message.c_str());
    return 2;
  }

  const auto started = std::chrono::steady_clock::now();
  auto animation = ShownAnimation(options.Start);
  TNullCanvas canvas;
  const bool literal = mode == "literal";

  std::vector<double> frameMicros;
  frameMicros.reserve(options.Offsets.size());
  long long frame = 0;
  for (const std::int64_t offset : options.Offsets) {
    const auto reading = static_cast<std::uint32_t>(options.Start + static_cast<std::uint64_t>(offset));
    const auto start = std::chrono::steady_clock::now();
    const TFrameReport report =
        literal ? literal::FrameTick(animation->Scene, canvas, reading) : FrameTick(*animation, canvas, reading);
    frameMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    const TFrameLine line = FormatFrameLine(frame, report);
    std::fwrite(line.Text, 1, static_cast<std::size_t>(line.Length), stdout);
    ++frame;
  }
  std::fflush(stdout);
  const double totalMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

  if (times && !frameMicros.empty()) {
    const double firstFrame = frameMicros.front();
    std::vector<double> rest(frameMicros.begin() + 1, frameMicros.end());
    if (rest.empty()) rest.push_back(firstFrame);
    std::sort(rest.begin(), rest.end());
    auto at = [&](double q) { return rest[static_cast<std::size_t>(q * (rest.size() - 1))]; };
    double sum = 0;
    for (double t : rest) sum += t;
    std::fprintf(stderr,
                 "%s: %zu frames; first frame %.1f us; later frames: median %.2f us, mean %.2f us, "
                 "90%% %.2f us, max %.1f us; scene to last frame %.1f ms\n",
                 mode.c_str(), frameMicros.size(), firstFrame, at(0.5), sum / rest.size(), at(0.9), rest.back(),
                 totalMs);
  }
  return 0;
}
