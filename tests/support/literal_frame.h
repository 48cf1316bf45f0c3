// A deliberately literal rendering of a frame, written straight from the
// formulas: every row's quadratic, every cell's arc tangent and cosine, the
// star wrap one range at a time, the whole mirror compared. No caching and no
// shortcuts. It is the yardstick the production frame step is checked and
// measured against, so it must stay plain.
#pragma once

#include <cstdint>

#include "paint/paint.h"
#include "present/animation.h"
#include "scene/scene.h"

namespace selvane::literal {

void DrawGalaxy(TScene& scene);
void MoveStars(TScene& scene);
std::int32_t PresentFrame(TScene& scene, TPaintCanvas& canvas);
// The whole frame: clock reading, phase, disc, stars, presenter, LastTime.
TFrameReport FrameTick(TScene& scene, TPaintCanvas& canvas, std::uint32_t clockReading);

}  // namespace selvane::literal
