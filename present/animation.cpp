// Show time and one frame, from a clock reading to the painted window.
#include "present/animation.h"

#include <new>

#include "scene/exact.h"
#include "scene/arm_seeds.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace selvane {

namespace {

// 2 MiB, both the alignment of every TAnimation block and the unit its size is rounded up to.
constexpr std::size_t LargePage = std::size_t{2} << 20;

}  // namespace

void* TAnimation::operator new(std::size_t size) {
  // Rounds up to whole large pages: a 3 MiB request becomes 4 MiB, and an exact 4 MiB stays 4 MiB.
  const std::size_t whole = (size + LargePage - 1) / LargePage * LargePage;
  void* p = ::operator new(whole, std::align_val_t{LargePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, whole, MADV_HUGEPAGE);  // only advice: without large pages nothing changes
#endif
  return p;
}

// Must pass the same alignment the matching operator new used.
void TAnimation::operator delete(void* p) noexcept { ::operator delete(p, std::align_val_t{LargePage}); }

// The parentheses value-initialise the animation in memory from the class's own operator new.
std::unique_ptr<TAnimation> MakeAnimation() { return std::unique_ptr<TAnimation>(new TAnimation()); }

void PrepareShow(TAnimation& animation) {
  UseExtendedRounding();
  // What Scene.Prepare() and Cache.Prepare(Scene) work out, as the build
  // worked it out.
  PrepareFromBuild(animation.Scene, animation.Cache);
}

std::unique_ptr<TAnimation> ShownAnimation(std::uint32_t showReading) {
  auto animation = MakeAnimation();
  // The clock is a lambda that returns the given reading, so LastTime becomes showReading.
  ShowTime(*animation, [showReading] { return showReading; });
  // A stale mirror makes the first FrameTick repaint the whole window.
  MarkShownStale(*animation);
  return animation;
}

void MarkShownStale(TAnimation& animation) { MarkShownStale(animation.Scene.ShownGrid, animation.Mirror); }

TFrameReport FrameTick(TAnimation& animation, TPaintCanvas& canvas, std::uint32_t clockReading) {
  UseExtendedRounding();
  TScene& scene = animation.Scene;
  scene.NowTime = static_cast<std::int32_t>(clockReading);
  // LastTime still holds the previous frame's reading here, since it is only overwritten after
  // painting succeeds.
  const std::int32_t elapsed = ElapsedMs(scene.NowTime, scene.LastTime);
  scene.Phase = AdvancePhase(scene.Phase, elapsed);
  const TComposed composed = ComposeFrame(scene, animation.Cache, StarStep(elapsed), animation.Changed);
  const std::int32_t runs =
      PresentChanges(scene.WorkGrid, scene.ShownGrid, composed, animation.Changed, animation.Mirror, canvas);
  scene.LastTime = scene.NowTime;
  return {scene.NowTime, elapsed, scene.Phase, runs};
}

}  // namespace selvane
