// Frames allocate nothing: every allocation through operator new is counted
// while frames run, whatever their elapsed time, and after a repaint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "present/animation.h"

namespace {

bool Counting = false;
long Allocations = 0;

void* Allocate(std::size_t size) {
  if (Counting) ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace selvane {
namespace {

class TCountingCanvas final : public TPaintCanvas {
 public:
  long Fills = 0;
  void SetBrushColor(TColor) override {}
  void FillRect(const TRect&) override { ++Fills; }
};

TEST(NoAllocation, FramesOfEveryKind) {
  auto animation = ShownAnimation(0);
  TCountingCanvas canvas;
  std::uint32_t reading = 0;
  Counting = true;
  for (int k = 0; k < 6000; ++k) {
    // 1 ms ticks, then 16 ms, a second, pauses of minutes and days, a
    // repaint now and then.
    reading += k < 3000 ? 1 : k < 5000 ? 16 : k < 5900 ? 1000 : k % 2 ? 600000 : 86400000;
    if (k % 997 == 0) MarkShownStale(*animation);
    FrameTick(*animation, canvas, reading);
  }
  Counting = false;
  EXPECT_EQ(Allocations, 0);
  EXPECT_GT(canvas.Fills, 6000);
}

}  // namespace
}  // namespace selvane
