// Show time and one frame, from a clock reading to the painted window.
#include "present/animation.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <new>

#include "scene/exact.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace selvane {

namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;

}  // namespace

void* TAnimation::operator new(std::size_t size) {
  const std::size_t whole = (size + LargePage - 1) / LargePage * LargePage;
  void* p = ::operator new(whole, std::align_val_t{LargePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(p, whole, MADV_HUGEPAGE);  // only advice: without large pages nothing changes
#endif
  return p;
}

void TAnimation::operator delete(void* p) noexcept { ::operator delete(p, std::align_val_t{LargePage}); }

std::unique_ptr<TAnimation> MakeAnimation() { return std::unique_ptr<TAnimation>(new TAnimation()); }

void PrepareShow(TAnimation& animation) {
  UseExtendedRounding();
  animation.Scene.Prepare();
  animation.Cache.Prepare(animation.Scene);
}

std::unique_ptr<TAnimation> ShownAnimation(std::uint32_t showReading) {
  auto animation = MakeAnimation();
  ShowTime(*animation, [showReading] { return showReading; });
  MarkShownStale(*animation);
  return animation;
}

void MarkShownStale(TAnimation& animation) { MarkShownStale(animation.Scene.ShownGrid, animation.Mirror); }

TFrameReport FrameTick(TAnimation& animation, TPaintCanvas& canvas, std::uint32_t clockReading) {
  UseExtendedRounding();
  TScene& scene = animation.Scene;
  scene.NowTime = static_cast<std::int32_t>(clockReading);
  const std::int32_t elapsed = ElapsedMs(scene.NowTime, scene.LastTime);
  scene.Phase = AdvancePhase(scene.Phase, elapsed);
  if (ComposeFrame(scene, animation.Cache, StarStep(elapsed), animation.Mirror.Changed) == TComposed::Whole)
    animation.Mirror.Forget();
  const std::int32_t runs = PresentChanges(scene.WorkGrid, scene.ShownGrid, animation.Mirror, canvas);
  scene.LastTime = scene.NowTime;
  return {scene.NowTime, elapsed, scene.Phase, runs};
}

TFrameLine FormatFrameLine(long long frame, const TFrameReport& report) {
  // As printf's "%lld" and "%.17g" would write them, without the cost of
  // parsing a format for every frame.
  TFrameLine line;
  char* at = line.Text;
  char* const end = line.Text + sizeof line.Text;
  auto text = [&](std::string_view part) {
    const auto n = std::min(part.size(), static_cast<std::size_t>(end - at));
    std::memcpy(at, part.data(), n);
    at += n;
  };
  auto number = [&](auto value) { at = std::to_chars(at, end, value).ptr; };
  text("frame=");
  number(frame);
  text(" now=");
  number(report.Reading);
  text(" elapsed=");
  number(report.Elapsed);
  text(" phase=");
  at = std::to_chars(at, end, report.Phase, std::chars_format::general, 17).ptr;
  text(" runs=");
  number(report.Runs);
  text("\n");
  line.Length = static_cast<int>(at - line.Text);
  return line;
}

}  // namespace selvane
