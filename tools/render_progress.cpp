// The progress line of selvane-render.
#include "tools/render_progress.h"

#include <algorithm>
#include <climits>

#include "tools/system_calls.h"

namespace selvane {

int TRenderProgress::Room() const {
  const int columns = Columns_ ? Columns_() : 0;
  // The last column is left free: a console that is written to its edge
  // moves on to the next line at once.
  return columns > 1 ? columns - 1 : INT_MAX;
}

void TRenderProgress::Update(long long done, TClock::time_point now) {
  if (Out_ == nullptr || now < Next_ || done <= 0 || Total_ <= 0) return;
  Next_ = now + Interval;
  const double spent = std::chrono::duration<double>(now - Start_).count();
  const long long left =
      static_cast<long long>(spent * static_cast<double>(Total_ - done) / static_cast<double>(done) + 0.5);
  const long long percent = done * 100 / Total_;
  const int room = Room();
  // The fullest form that fits, shorter ones for narrower terminals, and the
  // shortest cut at the edge for the narrowest.
  char line[128];
  int length = 0;
  for (int form = 0; form < 4; ++form) {
    switch (form) {
      case 0:
        length = std::snprintf(line, sizeof line, "selvane-render: frame %lld of %lld (%lld%%), about %lld s left",
                               done, Total_, percent, left);
        break;
      case 1:
        length = std::snprintf(line, sizeof line, "frame %lld of %lld (%lld%%), about %lld s left", done, Total_,
                               percent, left);
        break;
      case 2:
        length = std::snprintf(line, sizeof line, "%lld/%lld (%lld%%), %lld s left", done, Total_, percent, left);
        break;
      case 3:
        length = std::snprintf(line, sizeof line, "%lld/%lld (%lld%%)", done, Total_, percent);
        break;
    }
    length = std::clamp(length, 0, static_cast<int>(sizeof line) - 1);
    if (length <= room) break;
  }
  length = std::min(length, room);
  // Blanks over whatever the previous, longer line left behind, as far as the
  // terminal is wide now.
  const int pad = std::max(std::min(Shown_, room) - length, 0);
  std::fprintf(Out_, "\r%.*s%*s", length, line, pad, "");
  std::fflush(Out_);
  Shown_ = std::max(Shown_, length);
}

void TRenderProgress::Clear() {
  if (Out_ == nullptr || Shown_ == 0) return;
  std::fprintf(Out_, "\r%*s\r", std::min(Shown_, Room()), "");
  std::fflush(Out_);
  Shown_ = 0;
}

bool TRenderProgress::WantedOnStderr() {
  return IsTerminal(StandardErrorFd) && !IsTerminal(StandardOutputFd);
}

}  // namespace selvane
