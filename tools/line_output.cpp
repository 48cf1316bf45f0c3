// The checked streams of selvane-render: standard output, the video, the lines.
#include "tools/line_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace selvane {

namespace {

// At most this much per write: a pipe that says it takes more takes at least
// this much without blocking, so a stop signal is never kept waiting by a
// write half done. A regular file never keeps a write waiting, and takes the
// video's frames in larger pieces.
constexpr std::size_t WritePiece = 4096;
constexpr std::size_t FilePiece = 1 << 20;
constexpr int PollMs = 100;

}  // namespace

TLineOutput::TLineOutput(int fd, TStopSignals& signals, std::string name)
    : Fd_(fd),
      Signals_(signals),
      Name_(std::move(name)),
      Terminal_(IsTerminal(fd)),
      Piece_(IsRegularFile(fd) ? FilePiece : WritePiece) {}

bool TLineOutput::Add(std::string_view text) {
  if (Broken_) return false;
  if (text.size() > Buffer_.size() - Used_) {
    if (!Flush()) return false;
    if (text.size() > Buffer_.size()) return WriteOut(text.data(), text.size());
  }
  std::memcpy(Buffer_.data() + Used_, text.data(), text.size());
  Used_ += text.size();
  return !Terminal_ || Flush();
}

bool TLineOutput::Flush() {
  if (Broken_) return false;
  const bool written = WriteOut(Buffer_.data(), Used_);
  Used_ = 0;
  return written;
}

bool TLineOutput::WriteOut(const char* data, std::size_t size) {
  int idleMs = 0;
  while (size > 0) {
    // Stop signals are held back here too: they are looked at while the output
    // takes nothing. Once one has come, the output gets a grace period; a
    // reader that is still reading gets the rest, and one that is not does not
    // keep the render from ending.
    if (!WaitWritable(Fd_, PollMs)) {
      if (Signals_.Arrived() && (idleMs += PollMs) >= StopGraceMs) {
        Broken_ = true;
        return false;
      }
      continue;
    }
    const long long written = WriteSome(Fd_, data, std::min(size, Piece_));
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      Failure_ =
          (Name_ == "standard output" ? "cannot write to " : "cannot write ") + Name_ + ": " + std::strerror(errno);
      Broken_ = true;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    idleMs = 0;
  }
  return true;
}

}  // namespace selvane
