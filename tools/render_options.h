// The command line of selvane-render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selvane {

struct TRenderOptions {
  std::uint32_t Start = 0;             // the clock reading taken at show time
  std::vector<std::int64_t> Offsets;   // each frame's reading, in ms after Start
  std::string PngDir;                  // empty: no pictures
  std::string RawDir;                  // empty: no grids
  std::string RgbPath;                 // empty: no video; "-": standard output
  std::string LinesPath;               // empty: standard output, unless the video goes there
};

// The name that stands for standard output in --rgb and --lines.
inline constexpr const char* StandardOutputName = "-";

inline constexpr std::int64_t MaxFrameCount = 1000000;

enum class TParseResult { Run, Help, Version, Error };

// Fills options from the arguments. On Help, message holds the usage text; on
// Version, the line naming the program and its version; on Error, one line
// saying what is wrong. Reads nothing and writes nothing.
TParseResult ParseRenderOptions(int argc, const char* const* argv, TRenderOptions& options,
                                std::string& message);

}  // namespace selvane
