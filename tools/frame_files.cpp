// Frame files of selvane-render: the output directory, the names and the
// checked, atomic writes.
#include "tools/frame_files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/system_calls.h"
#include "tools/system_text.h"

namespace selvane {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* Separator = "\\";
#else
constexpr const char* Separator = "/";
#endif

// How much is written between two looks at whether the render must stop.
constexpr std::size_t PieceBetweenStopLooks = 64 * 1024;

// Creates dir/.name.<process>.part, or with a further number when that name
// is taken (left by an earlier process of the same number, or put there on
// purpose). Returns the descriptor, or -1 with errno set.
int CreateTemporary(const std::string& dir, const char* name, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tail[32];
    if (attempt == 0)
      std::snprintf(tail, sizeof tail, ".%d.part", ProcessId());
    else
      std::snprintf(tail, sizeof tail, ".%d-%d.part", ProcessId(), attempt);
    temp.assign(dir).append(Separator).append(".").append(name).append(tail);
    const int fd = CreateNewFile(temp);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string Why() { return std::strerror(errno); }

}  // namespace

std::string PrepareOutputDir(const std::string& dir) {
  const fs::path path = PathOf(dir);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec && status.type() != fs::file_type::not_found) return "cannot use " + dir + ": " + ec.message();
  if (fs::exists(status) && !fs::is_directory(status)) return dir + " is not a directory";
  if (!fs::exists(status)) {
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
      const fs::path target = fs::read_symlink(path, ec);
      return dir + " is a symbolic link to " + NameOf(target) + ", which does not exist";
    }
    fs::create_directories(PathToMake(dir), ec);
    // Another render may have made it meanwhile: what counts is that it is there.
    std::error_code again;
    if (!fs::is_directory(path, again)) {
      if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
      return "cannot create directory " + dir + ": " + ec.message();
    }
  }
  // The only sure test of writability is to write.
  std::string probe;
  const int fd = CreateTemporary(dir, "selvane-probe", probe);
  if (fd < 0) return "cannot write into " + dir + ": " + Why();
  CloseFile(fd);
  fs::remove(PathOf(probe), ec);
  return {};
}

int FrameNameDigits(long long frameCount) {
  int digits = 5;
  for (long long last = frameCount - 1; last >= 100000; last /= 10) ++digits;
  return digits;
}

namespace {

// The name into a buffer, so that the names of a long render cost no memory.
void FormatFrameFileName(char (&name)[64], long long frame, int digits, const char* extension) {
  std::snprintf(name, sizeof name, "frame-%0*lld.%s", digits, frame, extension);
}

}  // namespace

std::string FrameFileName(long long frame, int digits, const char* extension) {
  char name[64];
  FormatFrameFileName(name, frame, digits, extension);
  return name;
}

std::span<const std::uint8_t> RawGridBytes(const TColorGrid& grid) {
  static_assert(std::endian::native == std::endian::little, "raw grids are little-endian");
  return {reinterpret_cast<const std::uint8_t*>(grid.Cells), sizeof grid.Cells};
}

TFrameFiles::TFrameFiles(std::string dir, const char* extension, int digits)
    : Dir_(std::move(dir)), Extension_(extension), Digits_(digits) {}

TWriteResult TFrameFiles::Write(long long frame, std::span<const std::uint8_t> bytes,
                                const std::function<bool()>& interrupted, std::string& message) {
  Discard();
  char name[64];
  FormatFrameFileName(name, frame, Digits_, Extension_.c_str());
  Final_.assign(Dir_).append(Separator).append(name);
  if (interrupted()) return TWriteResult::Interrupted;
  const int fd = CreateTemporary(Dir_, name, Temp_);
  if (fd < 0) {
    message = "cannot write " + Final_ + ": " + Why();
    return TWriteResult::Failed;
  }
  Holding_ = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (interrupted()) {
      CloseFile(fd);
      Discard();
      return TWriteResult::Interrupted;
    }
    const long long written = WriteSome(fd, bytes.data() + done, std::min(bytes.size() - done, PieceBetweenStopLooks));
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;  // a regular file that takes nothing is full
      message = "cannot write " + Final_ + ": " + Why();
      CloseFile(fd);
      Discard();
      return TWriteResult::Failed;
    }
    done += static_cast<std::size_t>(written);
  }
  // Some file systems report a full disk only when the file is closed.
  if (CloseFile(fd) != 0) {
    message = "cannot write " + Final_ + ": " + Why();
    Discard();
    return TWriteResult::Failed;
  }
  if (interrupted()) {
    Discard();
    return TWriteResult::Interrupted;
  }
  return TWriteResult::Written;
}

bool TFrameFiles::Publish(std::string& message) {
  std::error_code ec;
  // std::filesystem::rename replaces an existing file on Windows too
  // (MoveFileExW with MOVEFILE_REPLACE_EXISTING), where the C library's
  // rename refuses.
  fs::rename(PathOf(Temp_), PathOf(Final_), ec);
  if (ec) {
    message = "cannot write " + Final_ + ": " + ec.message();
    Discard();
    return false;
  }
  Holding_ = false;
  return true;
}

void TFrameFiles::Discard() {
  if (!Holding_) return;
  std::error_code ec;
  fs::remove(PathOf(Temp_), ec);
  Holding_ = false;
}

}  // namespace selvane
