// Test entry for code that does real arithmetic: invalid operations, division
// by zero and overflow trap at once (SIGFPE) instead of quietly giving NaN or
// infinity, so any such operation in a frame fails the test loudly.
#include <fenv.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return RUN_ALL_TESTS();
}
