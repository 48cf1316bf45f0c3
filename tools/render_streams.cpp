// The video and the lines of selvane-render, opened, checked and closed.
#include "tools/render_streams.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "tools/system_calls.h"
#include "tools/system_text.h"

namespace selvane {

namespace {

// Failure to remove is ignored, because this runs only while another error is already being
// reported.
void RemoveFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(PathOf(path), ignored);
}

}  // namespace

// Places_ lists what SamePlace compares, by path until Open fills in descriptors. For example,
// --rgb - with no --lines gives one place, standard output, because the lines then go nowhere.
TRenderStreams::TRenderStreams(const TRenderOptions& options, TStopSignals& signals, TLineOutput& standardOutput)
    : Options_(options), Signals_(signals), StandardOutput_(standardOutput) {
  const auto placeOf = [](const char* option, const std::string& path) {
    return path == StandardOutputName
               ? TPlace{"standard output (" + std::string(option) + " -)", path, StandardOutputFd}
               : TPlace{std::string(option) + " " + path, path};
  };
  if (!options.RgbPath.empty()) Places_.push_back(placeOf("--rgb", options.RgbPath));
  if (!options.LinesPath.empty()) {
    Places_.push_back(placeOf("--lines", options.LinesPath));
  } else if (options.RgbPath != StandardOutputName) {
    Places_.push_back({"standard output (the frame lines)", StandardOutputName, StandardOutputFd});
  }
}

// Closes, without checking, the files that Close did not reach, as after an early end.
TRenderStreams::~TRenderStreams() {
  for (const TFile& file : Files_)
    if (file.Fd >= 0) CloseFile(file.Fd);
}

std::string TRenderStreams::SamePlace() const {
  std::vector<std::pair<bool, TFileIdentity>> identities;
  for (const TPlace& place : Places_) {
    TFileIdentity identity;
    // An open place is looked at through its descriptor and any other by its path. A path that
    // reaches nothing yet gives no identity, and such a place matches no other.
    const bool known = place.Fd >= 0 ? IdentityOf(place.Fd, identity) : IdentityOf(place.Path, identity);
    identities.emplace_back(known, identity);
  }
  for (std::size_t i = 0; i < Places_.size(); ++i) {
    for (std::size_t j = i + 1; j < Places_.size(); ++j) {
      if (identities[i].first && identities[j].first && identities[i].second == identities[j].second)
        return Places_[i].Said + " and " + Places_[j].Said +
               " are the same file, where the video and the lines would be mixed: give each a place of its own";
    }
  }
  return {};
}

TLineOutput* TRenderStreams::OpenStream(const std::string& path, std::string& message) {
  // Standard output gets no entry in Files_, so Close and RemoveFailed never close or remove it.
  if (path == StandardOutputName) return &StandardOutput_;
  const int fd = OpenOutputFile(path, Signals_);
  if (fd < 0) {
    message = "cannot write " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // The stream lives on the heap, so the pointer returned stays valid as Files_ grows.
  Files_.push_back({path, fd, std::make_unique<TLineOutput>(fd, Signals_, path)});
  return Files_.back().Stream.get();
}

bool TRenderStreams::Open(std::string& message) {
  if (!Options_.RgbPath.empty() && !(Video_ = OpenStream(Options_.RgbPath, message))) return false;
  // With the video on standard output, the lines go only where --lines says.
  Lines_ = Options_.RgbPath == StandardOutputName ? nullptr : &StandardOutput_;
  if (!Options_.LinesPath.empty() && !(Lines_ = OpenStream(Options_.LinesPath, message))) return false;
  // Gives each named place the descriptor of the file opened for it, so the second SamePlace
  // compares what was actually opened.
  for (TPlace& place : Places_) {
    for (const TFile& file : Files_)
      if (place.Fd < 0 && file.Path == place.Path) place.Fd = file.Fd;
  }
  return true;
}

bool TRenderStreams::Flush() {
  for (TLineOutput* stream : {Lines_, Video_})
    if (stream && !stream->Flush()) return false;
  return true;
}

std::string TRenderStreams::Close() {
  for (auto file = Files_.rbegin(); file != Files_.rend(); ++file) {
    if (file->Fd < 0) continue;
    // This is asked before closing, while the descriptor is still valid. Only a regular file is
    // removed; a pipe or a device is left as it is.
    const bool regular = IsRegularFile(file->Fd);
    const int closed = CloseFile(file->Fd);
    file->Fd = -1;
    if (closed != 0) {
      // The message is built at once, before RemoveFile can change errno. Files not yet closed are
      // left to the destructor.
      std::string why = "cannot write " + file->Path + ": " + std::strerror(errno);
      if (regular) RemoveFile(file->Path);
      return why;
    }
  }
  return {};
}

std::string TRenderStreams::Failure() const {
  for (const TLineOutput* stream : {Video_, Lines_})
    if (stream && !stream->Error().empty()) return stream->Error();
  return {};
}

void TRenderStreams::RemoveFailed() {
  for (const TFile& file : Files_)
    if (file.Fd >= 0 && !file.Stream->Error().empty() && IsRegularFile(file.Fd)) RemoveFile(file.Path);
}

}  // namespace selvane
