// The frames of long, irregular timelines reduced to digests kept here: on
// every machine the build supports, the frame step must make these very
// frames, cell for cell and line for line. A digest that changes means the
// frames changed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "present/animation.h"
#include "tests/support/digest.h"
#include "tools/frame_line.h"
#include "tools/pixel_canvas.h"

namespace selvane {
namespace {

struct TTimeline {
  const char* Name;
  std::uint32_t Show;
  std::vector<std::int64_t> Offsets;  // each frame's reading after Show
  std::uint64_t Digest;
};

std::vector<std::int64_t> Steady(int frames, std::int64_t every) {
  std::vector<std::int64_t> offsets;
  for (int k = 1; k <= frames; ++k) offsets.push_back(k * every);
  return offsets;
}

// Mostly short gaps, now and then a pause of up to ten minutes. The raw
// output of the engine is used, which is fixed on every machine.
std::vector<std::int64_t> Irregular(int frames, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::int64_t> offsets;
  std::int64_t at = 0;
  for (int k = 0; k < frames; ++k) {
    at += random() % 16 == 0 ? random() % 600000 : random() % 160;
    offsets.push_back(at);
  }
  return offsets;
}

// A clock that jumps back and forth: single milliseconds back, the largest
// steps either way, and short runs forward in between.
std::vector<std::int64_t> Backwards() {
  std::vector<std::int64_t> offsets;
  std::int64_t at = 0;
  for (int k = 0; k < 500; ++k) offsets.push_back(at -= 1);
  for (std::int64_t jump : {-2147483647LL, 16LL, -2147483647LL, 2147483647LL, -7000000LL, -2500LL, 5000LL}) {
    offsets.push_back(at += jump);
    for (int k = 0; k < 20; ++k) offsets.push_back(at += 7);
  }
  return offsets;
}

// Every frame's line, which tells how many runs changed, and the whole work
// grid of every 64th frame and of the last. beforeEach runs before show time
// and before every frame.
std::uint64_t DigestOf(const TTimeline& timeline, void (*beforeEach)() = [] {}) {
  beforeEach();
  auto animation = ShownAnimation(timeline.Show);
  TNullCanvas canvas;
  TDigest digest;
  long long frame = 0;
  for (std::int64_t offset : timeline.Offsets) {
    beforeEach();
    const auto reading = static_cast<std::uint32_t>(timeline.Show + static_cast<std::uint64_t>(offset));
    const TFrameLine line = FormatFrameLine(frame++, FrameTick(*animation, canvas, reading));
    digest.Add(line.Text, static_cast<std::size_t>(line.Length));
    if (frame % 64 == 0 || frame == static_cast<long long>(timeline.Offsets.size()))
      digest.AddCells(&animation->Scene.WorkGrid.Cells[0][0], GridSize * GridSize);
  }
  return digest.Value;
}

TEST(FrameDigest, LongTimelinesMakeTheKnownFrames) {
  const TTimeline timelines[] = {
      {"steady 1 ms", 0, Steady(6000, 1), 0xB7CDAA9BB06E6544u},
      {"steady 7 ms", 123456, Steady(3000, 7), 0x996BF5E317F2B2Cu},
      {"steady 16 ms", 0, Steady(3000, 16), 0xF88D010DC390575Du},
      {"irregular, with long pauses", 99, Irregular(2000, 5), 0x379B47886A95E2AAu},
      {"across the signed clock limit", 0x7FFFFFFFu - 4000, Irregular(1000, 6), 0xE23A9889BE503826u},
      {"across the clock's wrap", 0xFFFFFFFFu - 4000, Irregular(1000, 7), 0xCA1D59604C7A6CBFu},
      {"a clock running backwards", 5000, Backwards(), 0xB5328985A860AAADu},
  };
  for (const TTimeline& timeline : timelines) {
    const std::uint64_t digest = DigestOf(timeline);
    EXPECT_EQ(digest, timeline.Digest) << timeline.Name << ": 0x" << std::hex << digest;
  }
}

#if (defined(__i386__) || defined(__x86_64__)) && !defined(SELVANE_SOFT_REAL)
std::uint16_t X87Control() {
  std::uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}

void SetX87Control(std::uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

// As a thread starts on Windows, or as a library may leave it: the x87
// rounding every result to a 53-bit significand, or in another direction.
// Show time and every frame put the controls right, so the frames stay the
// known ones; the exception masks (the traps this test runs with) stay.
TEST(FrameDigest, TheKnownFramesWhateverTheX87WasLeftAt) {
  const std::uint16_t saved = X87Control();
  const TTimeline timelines[] = {
      {"steady 16 ms", 0, Steady(3000, 16), 0xF88D010DC390575Du},
      {"across the clock's wrap", 0xFFFFFFFFu - 4000, Irregular(1000, 7), 0xCA1D59604C7A6CBFu},
  };
  struct TLeftAt {
    const char* Name;
    void (*Set)();
  };
  const TLeftAt states[] = {
      {"53-bit precision", [] { SetX87Control(static_cast<std::uint16_t>((X87Control() & ~0x0300u) | 0x0200u)); }},
      {"24-bit precision", [] { SetX87Control(static_cast<std::uint16_t>(X87Control() & ~0x0300u)); }},
      {"rounding toward zero", [] { SetX87Control(static_cast<std::uint16_t>(X87Control() | 0x0C00u)); }},
  };
  for (const TLeftAt& state : states) {
    for (const TTimeline& timeline : timelines) {
      const std::uint64_t digest = DigestOf(timeline, state.Set);
      EXPECT_EQ(digest, timeline.Digest) << state.Name << ", " << timeline.Name << ": 0x" << std::hex << digest;
      EXPECT_EQ(X87Control() & 0x0F3Fu, (saved & 0x003Fu) | 0x0300u) << state.Name << ": the controls after a frame";
    }
  }
  SetX87Control(saved);
}
#endif

}  // namespace
}  // namespace selvane
