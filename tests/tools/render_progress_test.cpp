// The progress line: silent for short renders, rewritten at a bounded rate,
// padded over a longer previous line, kept within the terminal's width as it
// is at each rewrite, and wiped without a trace at the end.
#include "tools/render_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace selvane {
namespace {

using std::chrono::milliseconds;

class RenderProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { Out = std::tmpfile(); ASSERT_NE(Out, nullptr); }
  void TearDown() override { std::fclose(Out); }

  std::string Written() {
    std::fflush(Out);
    std::string text;
    std::rewind(Out);
    for (int c; (c = std::fgetc(Out)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  static TRenderProgress::TClock::time_point At(int ms) { return TRenderProgress::TClock::time_point{} + milliseconds(ms); }

  std::FILE* Out = nullptr;
};

TEST_F(RenderProgressTest, AShortRenderShowsNothing) {
  TRenderProgress progress(Out, 1000, At(0));
  for (int done = 1; done <= 1000; ++done) progress.Update(done, At(done - 1));
  progress.Clear();
  EXPECT_EQ(Written(), "");
}

TEST_F(RenderProgressTest, LinesAreRewrittenInPlacePaddedAndWipedAtTheEnd) {
  TRenderProgress progress(Out, 10000, At(0));
  progress.Update(1, At(20000));      // a slow first frame: a long way to go
  progress.Update(2, At(20249));      // too soon after it
  progress.Update(9999, At(20250));   // a shorter line over the longer one
  progress.Clear();
  progress.Clear();  // nothing left to wipe

  const std::string first = "selvane-render: frame 1 of 10000 (0%), about 199980 s left";
  const std::string second = "selvane-render: frame 9999 of 10000 (99%), about 0 s left";
  ASSERT_GT(first.size(), second.size());
  const std::string pad(first.size() - second.size(), ' ');
  EXPECT_EQ(Written(), "\r" + first + "\r" + second + pad + "\r" + std::string(first.size(), ' ') + "\r");
}

TEST_F(RenderProgressTest, AtMostFourLinesASecond) {
  TRenderProgress progress(Out, 300, At(0));
  for (int done = 1; done <= 300; ++done) progress.Update(done, At(10 * done));  // 3 s in all
  const std::string text = Written();
  // At 1.0, 1.25, ... 3.0 s: nine lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 9) << text;
  EXPECT_NE(text.find("\rselvane-render: frame 100 of 300 (33%), about 2 s left"), std::string::npos) << text;
  EXPECT_NE(text.find("\rselvane-render: frame 300 of 300 (100%), about 0 s left"), std::string::npos) << text;
}

TEST_F(RenderProgressTest, EveryLineFitsTheTerminalAsItIsNow) {
  // The width at each rewrite: wide, then narrower step by step, then unknown.
  const int widths[] = {200, 58, 40, 20, 16, 8, 0};
  int at = 0;
  TRenderProgress progress(Out, 123456, At(0), [&] { return widths[at]; });
  for (at = 0; at < static_cast<int>(std::size(widths)); ++at) progress.Update(1000 + at, At(1000 + 250 * at));
  const int last = 3;  // the width is asked again when the line is wiped: 20 columns
  at = last;
  progress.Clear();

  // What each carriage return brings, up to the next.
  const std::string text = Written();
  ASSERT_EQ(text.front(), '\r');
  std::vector<std::string> lines;
  for (const char c : text.substr(1)) {
    if (lines.empty() || c == '\r') lines.emplace_back();
    if (c != '\r') lines.back() += c;
  }
  ASSERT_EQ(lines.size(), std::size(widths) + 2) << text;  // the lines, the wipe and the empty end
  const char* expected[] = {
      "selvane-render: frame 1000 of 123456 (0%), about 122 s left",
      "frame 1001 of 123456 (0%), about 153 s left",  // 58 columns: the name goes first
      "1002/123456 (0%), 183 s left",
      "1003/123456 (0%)",
      "1004/123456 (0%",  // cut at the edge
      "1005/12",
      "selvane-render: frame 1006 of 123456 (0%), about 304 s left",
  };
  for (std::size_t k = 0; k < std::size(widths); ++k) {
    SCOPED_TRACE(k);
    const std::string& line = lines[k];
    if (widths[k] > 0) {
      EXPECT_LT(static_cast<int>(line.size()), widths[k]) << line;
    }
    EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), expected[k]);
  }
  EXPECT_EQ(lines[std::size(widths)], std::string(widths[last] - 1, ' '));
  EXPECT_EQ(lines.back(), "");
}

}  // namespace
}  // namespace selvane
