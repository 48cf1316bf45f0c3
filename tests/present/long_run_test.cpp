// Sixty days of frames through the shared frame step, with the clock crossing
// both of its boundaries (the signed view at 2^31, the wrap at 2^32).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "present/animation.h"
#include "tools/pixel_canvas.h"

namespace selvane {
namespace {

TEST(LongRun, SixtyDaysOfIrregularFrames) {
  constexpr std::int64_t Day = 24LL * 3600 * 1000;
  // Ten days before the signed limit: it is crossed on day 10 and the clock
  // wraps through 0 on day 34.
  const std::uint32_t show = 0x80000000u - static_cast<std::uint32_t>(10 * Day);
  auto animation = ShownAnimation(show);
  const TScene* scene = &animation->Scene;
  TNullCanvas canvas;

  std::mt19937_64 random(60);
  std::uniform_int_distribution<std::int64_t> tick(0, 100), pause(0, 10 * 60 * 1000);
  std::int64_t sinceShow = 0;
  long frames = 0;
  long double drift = 0;  // bound on the rounding gathered so far
  bool crossedLimit = false, wrapped = false;
  while (sinceShow < 60 * Day) {
    const std::int64_t gap = random() % 4 == 0 ? tick(random) : pause(random);
    const std::int32_t before = scene->LastTime;
    // Each frame rounds its sum once to a double and reduces it exactly.
    const double sum = scene->Phase + gap / 5000.0;
    drift += std::nextafter(sum + 1, 1e9) - (sum + 1);
    sinceShow += gap;
    const auto reading = static_cast<std::uint32_t>(show + static_cast<std::uint64_t>(sinceShow));
    const TFrameReport report = FrameTick(*animation, canvas, reading);
    ++frames;
    crossedLimit |= before > 0 && scene->NowTime < 0;
    wrapped |= before < 0 && scene->NowTime >= 0;

    ASSERT_EQ(report.Elapsed, gap);
    ASSERT_EQ(scene->NowTime, scene->LastTime);
    ASSERT_GE(scene->Phase, 0.0);
    ASSERT_LT(scene->Phase, 1.0);
    // Up to the rounding of each frame's advance, the phase is the fraction
    // of five-second periods since show time.
    const long double expected = static_cast<long double>(sinceShow % 5000) / 5000;
    long double off = std::fabs(scene->Phase - expected);
    off = std::fmin(off, 1 - off);
    ASSERT_LE(off, drift) << "frame " << frames;
    for (int i = 1; i <= StarCount; ++i) {
      const TStar& star = scene->Stars[i];
      ASSERT_TRUE(star.Z >= 1 && star.Z <= star.Range) << "star " << i << " frame " << frames;
    }
  }
  EXPECT_TRUE(crossedLimit);
  EXPECT_TRUE(wrapped);
}

}  // namespace
}  // namespace selvane
