// Breaking a box's text into lines that fit its width, as Japanese and Latin
// text break: between any two Japanese characters, except that closing marks
// and small kana never start a line and opening marks never end one; Latin
// words only at spaces, unless a word alone is too wide for a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selvane::platform::sdl {

// The lines of UTF-8 text, each at most maxWidth wide as measure gives the
// width of a piece of text. A line feed always ends a line; spaces at the end
// of a line are dropped.
std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& measure);

}  // namespace selvane::platform::sdl
