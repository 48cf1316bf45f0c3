// The standard error icon as desktops draw "dialog-error": a red disc with a
// white diagonal cross, drawn at the pixel size it is shown at, so it stays
// crisp at any size, with antialiased edges.
#pragma once

#include <cstdint>
#include <span>

namespace selvane::platform::sdl {

// Paints the icon into size by size pixels, row by row, as 0xAARRGGBB with
// straight (not premultiplied) alpha: transparent outside the disc, partly
// covered pixels at its edge. pixels holds at least size * size values.
void PaintErrorIcon(std::span<std::uint32_t> pixels, int size);

}  // namespace selvane::platform::sdl
