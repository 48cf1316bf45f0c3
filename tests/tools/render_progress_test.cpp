// The progress line: silent for short renders, rewritten at a bounded rate,
// padded over a longer previous line, and wiped without a trace at the end.
#include "tools/render_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

}  // namespace
}  // namespace selvane
