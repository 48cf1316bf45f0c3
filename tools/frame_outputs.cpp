// The outputs of selvane-render's frames: files in a directory, the video,
// the lines.
#include "tools/frame_outputs.h"

#include <cstdint>
#include <functional>
#include <span>

#include "tools/frame_files.h"
#include "tools/frame_line.h"

namespace selvane {

namespace {

// A file for each frame, in a directory: the PNG pictures or the raw grids.
class TFileOutput final : public TFrameOutput {
 public:
  using TBytesOf = std::span<const std::uint8_t> (*)(const TPictureJob& frame);

  // Stopping_ holds signals by reference, so signals must outlive this output; the file stage asks
  // it before each piece it writes.
  TFileOutput(const std::string& dir, const char* extension, int digits, TBytesOf bytesOf, TStopSignals& signals)
      : Files_(dir, extension, digits), BytesOf_(bytesOf), Stopping_([&signals] { return signals.Arrived(); }) {}

  bool Write(const TPictureJob& frame, std::string& why) override {
    // Interrupted and Failed both come back as false and both end the render; in either case the
    // temporary file is already gone.
    return Files_.Write(frame.Frame, BytesOf_(frame), Stopping_, why) == TWriteResult::Written;
  }
  // The frame itself is not needed here: Files_ keeps the names of the file its last Write made.
  bool Publish(const TPictureJob&, std::string& why) override { return Files_.Publish(why); }
  void Discard() override { Files_.Discard(); }

 private:
  TFrameFiles Files_;
  TBytesOf BytesOf_;
  std::function<bool()> Stopping_;
};

// The video: each frame's RGB bytes, one frame after the other.
class TVideoOutput final : public TFrameOutput {
 public:
  explicit TVideoOutput(TLineOutput& stream) : Stream_(stream) {}
  // With no Write of its own, the base Write returns true, so the video frame goes out only at
  // Publish, after every file of the frame is whole. why stays empty, since the stream's Error
  // says what failed.
  bool Publish(const TPictureJob& frame, std::string&) override {
    return Stream_.Add({reinterpret_cast<const char*>(frame.Rgb.data()), frame.Rgb.size()});
  }

 private:
  TLineOutput& Stream_;
};

// The frame lines.
class TLinesOutput final : public TFrameOutput {
 public:
  explicit TLinesOutput(TLineOutput& stream) : Stream_(stream) {}
  bool Publish(const TPictureJob& frame, std::string&) override {
    // FormatFrameLine fills a fixed buffer on the stack, so a line costs no allocation.
    const TFrameLine line = FormatFrameLine(frame.Frame, frame.Report);
    return Stream_.Add({line.Text, static_cast<std::size_t>(line.Length)});
  }

 private:
  TLineOutput& Stream_;
};

}  // namespace

std::vector<std::unique_ptr<TFrameOutput>> FrameOutputs(const TRenderOptions& options, TLineOutput* video,
                                                        TLineOutput* lines, TStopSignals& signals) {
  std::vector<std::unique_ptr<TFrameOutput>> outputs;
  // One digit count serves the PNG and raw directories alike, so both name a frame with the same
  // width.
  const int digits = FrameNameDigits(static_cast<long long>(options.Offsets.size()));
  if (!options.PngDir.empty()) {
    outputs.push_back(std::make_unique<TFileOutput>(
        options.PngDir, "png", digits, [](const TPictureJob& frame) { return frame.Png.Bytes(); }, signals));
  }
  if (!options.RawDir.empty()) {
    outputs.push_back(std::make_unique<TFileOutput>(
        options.RawDir, "raw", digits, [](const TPictureJob& frame) { return RawGridBytes(*frame.Grid); }, signals));
  }
  // The order of push_back is the order a frame goes through the outputs: the files, then the
  // video, then the line.
  if (video) outputs.push_back(std::make_unique<TVideoOutput>(*video));
  if (lines) outputs.push_back(std::make_unique<TLinesOutput>(*lines));
  return outputs;
}

}  // namespace selvane
