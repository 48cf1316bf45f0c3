// Progress of a long render, for someone watching a terminal: one line on
// standard error, rewritten in place a few times a second and wiped at the end,
// so that nothing of it is left in the terminal or reaches a file or a pipe.
// The line is kept narrower than the terminal: a line that wrapped could not
// be rewritten in place, and each rewrite would leave a piece of it behind.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>

namespace selvane {

class TRenderProgress {
 public:
  using TClock = std::chrono::steady_clock;

  // A render shorter than this shows nothing at all.
  static constexpr std::chrono::milliseconds QuietStart{1000};
  // The line is rewritten at most this often.
  static constexpr std::chrono::milliseconds Interval{250};

  // out: where the line goes, or nullptr for a render that shows no progress.
  // columns: the terminal's width at the moment, or 0 when it cannot be told;
  // asked at every rewrite, so a terminal made narrower meanwhile is followed.
  TRenderProgress(std::FILE* out, long long total, TClock::time_point start, std::function<int()> columns = {})
      : Out_(out), Total_(total), Start_(start), Next_(start + QuietStart), Columns_(std::move(columns)) {}

  // done frames of the total are finished at time now.
  void Update(long long done, TClock::time_point now);

  // Wipes the line if one was shown; called before the render ends or reports an
  // error, so the error line stands alone.
  void Clear();

  // Whether progress goes to standard error: only when it is a terminal, and
  // standard output is not one too, where the frame lines already show how far
  // the render has come and a line rewritten in place would cut into them.
  static bool WantedOnStderr();

 private:
  std::FILE* Out_;
  long long Total_;
  TClock::time_point Start_;
  TClock::time_point Next_;
  std::function<int()> Columns_;
  int Shown_ = 0;  // the length of the line on the terminal, 0 when there is none

  // The longest line that stays on one line of the terminal.
  int Room() const;
};

}  // namespace selvane
