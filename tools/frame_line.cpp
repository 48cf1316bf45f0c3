// The frame line of selvane-render.
#include "tools/frame_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace selvane {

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
#if defined(__cpp_lib_to_chars)
  at = std::to_chars(at, end, report.Phase, std::chars_format::general, 17).ptr;
#else
  // A library without the floating-point to_chars (the libc++ of Debian's
  // emscripten): its printf writes the same digits, at the cost of a format.
  const int written = std::snprintf(at, static_cast<std::size_t>(end - at), "%.17g", report.Phase);
  at += std::clamp(written, 0, static_cast<int>(end - at) - 1);
#endif
  text(" runs=");
  number(report.Runs);
  text("\n");
  line.Length = static_cast<int>(at - line.Text);
  return line;
}

}  // namespace selvane
