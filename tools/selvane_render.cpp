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
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "present/animation.h"
#include "tools/frame_files.h"
#include "tools/frame_line.h"
#include "tools/line_output.h"
#include "tools/message_text.h"
#include "tools/picture_workers.h"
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

  // The streams named on the command line: the video and the lines. A file is
  // opened as a shell opens one for a redirection.
  struct TOpened {
    int Fd;
    std::string Path;
  };
  std::vector<TOpened> opened;
  struct TCloseAll {
    std::vector<TOpened>& Files;
    ~TCloseAll() {
      for (const TOpened& file : Files) CloseFile(file.Fd);
    }
  } closeAll{opened};
  std::vector<std::unique_ptr<TLineOutput>> streams;
  const auto openStream = [&](const std::string& path) -> TLineOutput* {
    if (path == StandardOutputName) return &out;
    const int fd = OpenOutputFile(path, signals);
    if (fd < 0) {
      message = "cannot write " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    opened.push_back({fd, path});
    streams.push_back(std::make_unique<TLineOutput>(fd, signals, path));
    return streams.back().get();
  };

  // The places the video and the lines go. Two of them that are one file
  // (one name through a link, /dev/stdout beside standard output) would
  // write into each other: looked at by name before anything is emptied,
  // and again once open, for names that reached nothing before.
  struct TPlace {
    std::string Said;  // as a message names it
    std::string Path;  // StandardOutputName for standard output
    int Fd = -1;
  };
  std::vector<TPlace> places;
  const auto placeOf = [](const char* option, const std::string& path) {
    return path == StandardOutputName ? TPlace{"standard output (" + std::string(option) + " -)", path, StandardOutputFd}
                                      : TPlace{std::string(option) + " " + path, path};
  };
  if (!options.RgbPath.empty()) places.push_back(placeOf("--rgb", options.RgbPath));
  if (!options.LinesPath.empty()) {
    places.push_back(placeOf("--lines", options.LinesPath));
  } else if (options.RgbPath != StandardOutputName) {
    places.push_back({"standard output (the frame lines)", StandardOutputName, StandardOutputFd});
  }
  const auto onePlace = [&places]() -> std::string {
    std::vector<std::pair<bool, TFileIdentity>> identities;
    for (const TPlace& place : places) {
      TFileIdentity identity;
      const bool known = place.Fd >= 0 ? IdentityOf(place.Fd, identity) : IdentityOf(place.Path, identity);
      identities.emplace_back(known, identity);
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
      for (std::size_t j = i + 1; j < places.size(); ++j) {
        if (identities[i].first && identities[j].first && identities[i].second == identities[j].second)
          return places[i].Said + " and " + places[j].Said +
                 " are the same file, where the video and the lines would be mixed: give each a place of its own";
      }
    }
    return {};
  };
  if (message = onePlace(); !message.empty()) return Fail(message);

  const auto cannotOpen = [&] { return signals.Caught() ? signals.EndAsCaught() : Fail(message); };
  TLineOutput* video = nullptr;
  if (!options.RgbPath.empty() && !(video = openStream(options.RgbPath))) return cannotOpen();
  // With the video on standard output, the lines go only where --lines says.
  TLineOutput* lines = options.RgbPath == StandardOutputName ? nullptr : &out;
  if (!options.LinesPath.empty() && !(lines = openStream(options.LinesPath))) return cannotOpen();
  for (TPlace& place : places) {
    for (const TOpened& file : opened)
      if (place.Fd < 0 && file.Path == place.Path) place.Fd = file.Fd;
  }
  if (message = onePlace(); !message.empty()) return Fail(message);

  // As at show time: orientation, Phase 0, the star table, the first clock
  // reading; and the mirror all stale, as after the window's first paint.
  auto animation = ShownAnimation(options.Start);

  const bool wantPng = !options.PngDir.empty(), wantRaw = !options.RawDir.empty(), wantRgb = video != nullptr;
  // The picture is kept only when it is wanted.
  std::unique_ptr<TPixelCanvas> pixels;
  if (wantPng || wantRgb) pixels = std::make_unique<TPixelCanvas>();
  TNullCanvas nowhere;
  TPaintCanvas& canvas = pixels ? static_cast<TPaintCanvas&>(*pixels) : nowhere;

  const auto frameCount = static_cast<long long>(options.Offsets.size());
  const int digits = FrameNameDigits(frameCount);
  TFrameFiles pngFiles(options.PngDir, "png", digits);
  TFrameFiles rawFiles(options.RawDir, "raw", digits);
  const std::function<bool()> stopping = [&signals] { return signals.Arrived(); };

  TRenderProgress progress(TRenderProgress::WantedOnStderr() ? stderr : nullptr, frameCount,
                           TRenderProgress::TClock::now(), [] { return TerminalColumns(StandardErrorFd); });
  // Lines of finished frames go out before the render ends, however it ends;
  // the error line takes the place of the progress line rather than joining it.
  // why is empty when a stream failed or a stop signal came.
  std::string why;
  const auto removeIfFile = [](const TOpened& file) {
    if (!IsRegularFile(file.Fd)) return;
    std::error_code ignored;
    std::filesystem::remove(PathOf(file.Path), ignored);
  };
  const auto endEarly = [&] {
    pngFiles.Discard();
    rawFiles.Discard();
    if (lines) lines->Flush();
    progress.Clear();
    if (signals.Caught()) return signals.EndAsCaught();
    if (why.empty()) {
      for (const TLineOutput* stream : {lines, video})
        if (stream && !stream->Error().empty()) why = stream->Error();
    }
    // A file of the video or of the lines that could not be written whole
    // goes, as a frame's file does: no partial file is left. A pipe or a
    // device is left as it is.
    for (std::size_t k = 0; k < opened.size() && k < streams.size(); ++k) {
      if (!streams[k]->Error().empty()) removeIfFile(opened[k]);
    }
    return Fail(why);
  };

  // Writes out a made frame, in frame order: both files under their temporary
  // names before either takes its final name, then the video frame, then the
  // line. False, with why set or empty, when the render must end.
  long long published = 0;
  const auto writeOut = [&](long long frame, const TFrameReport& report, std::span<const std::uint8_t> png,
                            std::span<const std::uint8_t> raw, std::span<const std::uint8_t> rgb) {
    for (auto [files, bytes, wanted] : {std::tuple{&pngFiles, png, wantPng}, std::tuple{&rawFiles, raw, wantRaw}}) {
      if (!wanted) continue;
      switch (files->Write(frame, bytes, stopping, why)) {
        case TWriteResult::Written: break;
        case TWriteResult::Failed: return false;
        case TWriteResult::Interrupted: return false;
      }
    }
    if ((wantPng && !pngFiles.Publish(why)) || (wantRaw && !rawFiles.Publish(why))) return false;
    if (video && !video->Add({reinterpret_cast<const char*>(rgb.data()), rgb.size()})) return false;
    const TFrameLine line = FormatFrameLine(frame, report);
    if (lines && !lines->Add({line.Text, static_cast<std::size_t>(line.Length)})) return false;
    progress.Update(++published, TRenderProgress::TClock::now());
    return true;
  };

  // Frames that write files or video look for a stop signal at every frame;
  // others only every so many frames, where a look would cost more than the
  // frame.
  const bool writesFiles = pixels || wantRaw;
  constexpr long long FramesBetweenLooks = 64;
  long long frame = 0;
  const auto readingOf = [&options](std::int64_t offset) {
    // The reading modulo 2^32, held as the window holds it.
    return static_cast<std::uint32_t>(options.Start + static_cast<std::uint64_t>(offset));
  };
  if (!pixels) {
    for (const std::int64_t offset : options.Offsets) {
      if ((writesFiles || frame % FramesBetweenLooks == 0) && signals.Arrived()) return endEarly();
      const TFrameReport report = FrameTick(*animation, canvas, readingOf(offset));
      if (!writeOut(frame, report, {}, RawGridBytes(animation->Scene.WorkGrid), {})) return endEarly();
      ++frame;
    }
  } else {
    TPictureWorkers workers(wantPng, wantRgb, wantRaw, WorkerThreads());
    // Writes out the oldest frames handed over: those encoded already, and
    // with wait the oldest of all, once it is.
    const auto takeBack = [&](bool wait) {
      while (TPictureJob* job = workers.Oldest(wait)) {
        if (!job->Encoded) {
          why = "cannot encode frame " + std::to_string(job->Frame) + ": out of memory";
          return false;
        }
        if (!writeOut(job->Frame, job->Report, wantPng ? job->Png.Bytes() : std::span<const std::uint8_t>{},
                      wantRaw ? RawGridBytes(*job->Grid) : std::span<const std::uint8_t>{}, job->Rgb))
          return false;
        workers.Done();
        wait = false;
      }
      return true;
    };
    for (const std::int64_t offset : options.Offsets) {
      if (signals.Arrived()) return endEarly();
      const TFrameReport report = FrameTick(*animation, canvas, readingOf(offset));
      if (workers.Full() && !takeBack(true)) return endEarly();
      TPictureJob& job = workers.Next();
      job.Frame = frame;
      job.Report = report;
      workers.Hand(*pixels, animation->Scene.WorkGrid);
      if (!takeBack(false)) return endEarly();
      ++frame;
    }
    while (!workers.Empty()) {
      if (signals.Arrived() || !takeBack(true)) return endEarly();
    }
  }
  for (TLineOutput* stream : {lines, video})
    if (stream && !stream->Flush()) return endEarly();
  // Some file systems report a full disk only when the file is closed.
  while (!opened.empty()) {
    const TOpened file = opened.back();
    opened.pop_back();
    const bool regular = IsRegularFile(file.Fd);
    if (CloseFile(file.Fd) != 0) {
      why = "cannot write " + file.Path + ": " + std::strerror(errno);
      if (regular) {
        std::error_code ignored;
        std::filesystem::remove(PathOf(file.Path), ignored);
      }
      return endEarly();
    }
  }
  progress.Clear();
  return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Render(ArgumentsOf(argc, argv)); }
#else
int main(int argc, char** argv) { return Render(ArgumentsOf(argc, argv)); }
#endif
