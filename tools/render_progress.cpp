// The progress line of selvane-render.
#include "tools/render_progress.h"

#include <algorithm>

#include "tools/system_calls.h"

namespace selvane {

void TRenderProgress::Update(long long done, TClock::time_point now) {
  if (Out == nullptr || now < Next || done <= 0 || Total <= 0) return;
  Next = now + Interval;
  const double spent = std::chrono::duration<double>(now - Start).count();
  const long long left = static_cast<long long>(spent * static_cast<double>(Total - done) / static_cast<double>(done) + 0.5);
  char line[128];
  int length = std::snprintf(line, sizeof line, "selvane-render: frame %lld of %lld (%lld%%), about %lld s left",
                             done, Total, done * 100 / Total, left);
  length = std::clamp(length, 0, static_cast<int>(sizeof line) - 1);
  // Blanks over whatever the previous, longer line left behind.
  std::fprintf(Out, "\r%s%*s", line, std::max(Shown - length, 0), "");
  std::fflush(Out);
  Shown = std::max(Shown, length);
}

void TRenderProgress::Clear() {
  if (Out == nullptr || Shown == 0) return;
  std::fprintf(Out, "\r%*s\r", Shown, "");
  std::fflush(Out);
  Shown = 0;
}

bool TRenderProgress::WantedOnStderr() {
  return IsTerminal(StandardErrorFd) && !IsTerminal(StandardOutputFd);
}

}  // namespace selvane
