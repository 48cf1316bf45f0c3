// Test entry for code that does real arithmetic: invalid operations, division
// by zero and overflow trap at once (SIGFPE, or on Windows the floating-point
// exception that ends the process) instead of quietly giving NaN or infinity,
// so any such operation in a frame fails the test loudly.
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <fenv.h>
#else
#include <cstdint>
#endif

namespace {

void TrapFloatingPointErrors() {
#if defined(__GLIBC__)
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#elif defined(__i386__) || defined(__x86_64__)
  // No feenableexcept here: the masks are cleared in the x87's control word
  // (invalid bit 0, division by zero bit 2, overflow bit 3) and in SSE's
  // MXCSR (bits 7, 9 and 10), after any pending flags are cleared.
  std::uint16_t control;
  __asm__ volatile("fnclex\n\tfnstcw %0" : "=m"(control));
  control = static_cast<std::uint16_t>(control & ~0x000Du);
  __asm__ volatile("fldcw %0" : : "m"(control));
  std::uint32_t mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  mxcsr = mxcsr & ~0x0680u & ~0x003Fu;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TrapFloatingPointErrors();
  return RUN_ALL_TESTS();
}
