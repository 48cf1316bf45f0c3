// After every run of a math test binary: no rounding was left undecided by
// the widest precision. Such a result is still its 1024-bit value's own
// rounding and nearly always right, so a comparison with MPFR alone would
// let the case pass unseen.
#include <gtest/gtest.h>

#include "scene/extended_math.h"

namespace selvane::test {
namespace {

class TUndecidedCheck : public ::testing::Environment {
 public:
  void TearDown() override {
    EXPECT_EQ(ExtendedMathUndecidedCount(), 0u) << "roundings that even the widest precision left open";
  }
};

const ::testing::Environment* const UndecidedCheck = ::testing::AddGlobalTestEnvironment(new TUndecidedCheck);

}  // namespace
}  // namespace selvane::test
