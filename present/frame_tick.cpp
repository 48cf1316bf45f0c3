// One frame from a clock reading to the painted window.
#include "frame_tick.h"

#include "presenter.h"

namespace selvane {

TFrameReport FrameTick(TScene& scene, TPaintCanvas& canvas, std::uint32_t clockReading) {
  scene.NowTime = static_cast<std::int32_t>(clockReading);
  const std::int32_t elapsed = ElapsedMs(scene.NowTime, scene.LastTime);
  scene.Phase = AdvancePhase(scene.Phase, elapsed);
  // The disc and the stars, as DrawGalaxy and MoveStars would draw them, and
  // the changed runs, as PresentFrame would paint them.
  scene.ComposeFrame();
  const std::int32_t runs = PresentChanges(scene, canvas);
  scene.LastTime = scene.NowTime;
  return {elapsed, runs};
}

}  // namespace selvane
