// Writing rendered frames: PNG pictures of the client area and raw grids.
#pragma once

#include <string>

#include "color.h"
#include "pixel_canvas.h"

namespace selvane {

// Makes sure frames can be written into dir, creating it if it is missing.
// Returns an empty string, or one line saying why not.
std::string PrepareOutputDir(const std::string& dir);

// "frame-00042.png" and the like.
std::string FrameFileName(long long frame, const char* extension);

// Each file appears whole or not at all: it is written under a temporary name
// and renamed. Returns an empty string, or one line saying what failed.
std::string WriteFramePng(const std::string& path, const TPixelCanvas& canvas);
std::string WriteFrameRaw(const std::string& path, const TColorGrid& grid);

}  // namespace selvane
