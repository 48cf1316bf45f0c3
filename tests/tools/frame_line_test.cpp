// The renderer's line for a frame, with every number at its extremes.
#include <gtest/gtest.h>

#include <string>

#include "tools/frame_line.h"

namespace selvane {
namespace {

TEST(FrameLine, TheRenderersLineForAReport) {
  struct Case {
    long long Frame;
    TFrameReport Report;
    const char* Line;
  };
  // The third case takes now and elapsed to -2147483648, written as -2147483647 - 1 because
  // 2147483648 alone does not fit an int, and phase prints with seventeen significant digits, so
  // 0.202 comes out as 0.20200000000000001.
  const Case cases[] = {
      {0, {-3, 0, 0, 401}, "frame=0 now=-3 elapsed=0 phase=0 runs=401\n"},
      {2, {1007, 1000, 0.202, 17}, "frame=2 now=1007 elapsed=1000 phase=0.20200000000000001 runs=17\n"},
      {999999, {-2147483647 - 1, -2147483647 - 1, -429496.7296, 0},
       "frame=999999 now=-2147483648 elapsed=-2147483648 phase=-429496.72960000002 runs=0\n"},
  };
  for (const Case& c : cases) {
    const TFrameLine line = FormatFrameLine(c.Frame, c.Report);
    // Length bytes of Text are compared whole, ending newline included.
    EXPECT_EQ(std::string(line.Text, line.Length), c.Line);
  }
}

}  // namespace
}  // namespace selvane
