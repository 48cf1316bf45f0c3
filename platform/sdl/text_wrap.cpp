// The line breaker of the toolkit's message box.
#include "platform/sdl/text_wrap.h"

#include <cstdint>

namespace selvane::platform::sdl {

namespace {

// One character of UTF-8 text: its code point and its bytes.
struct TChar {
  char32_t Code = 0;
  std::string_view Bytes;
};

std::vector<TChar> Characters(std::string_view text) {
  std::vector<TChar> chars;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at + length > text.size()) length = text.size() - at;
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    chars.push_back(TChar{code, text.substr(at, length)});
    at += length;
  }
  return chars;
}

bool IsIn(char32_t code, std::u32string_view set) { return set.find(code) != std::u32string_view::npos; }

// Characters that may not start a line: closing brackets and marks, small
// kana, the prolonged sound mark, and their Latin counterparts.
bool NeverStartsALine(char32_t code) {
  return IsIn(code, U"、。，．・：；？！ー）」』】〕〉》”’ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ)]},.:;!?");
}

// Characters that may not end a line: opening brackets and quotes.
bool NeverEndsALine(char32_t code) { return IsIn(code, U"（「『【〔〈《“‘([{"); }

// Japanese and other East Asian text breaks between any two characters.
bool IsWide(char32_t code) { return code >= 0x2E80; }

// The text cut into the pieces a line may break between.
std::vector<std::string> Pieces(const std::vector<TChar>& chars) {
  std::vector<std::string> pieces;
  bool joinNext = false;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const TChar& c = chars[k];
    const bool previousWide = k > 0 && IsWide(chars[k - 1].Code);
    const bool previousSpace = k > 0 && chars[k - 1].Code == U' ';
    // A break comes before this character when it begins a word, after
    // spaces, or next to a wide character, unless a rule forbids it.
    bool breakBefore = k > 0 && (IsWide(c.Code) || previousWide || previousSpace) && c.Code != U' ';
    if (joinNext || NeverStartsALine(c.Code)) breakBefore = false;
    if (breakBefore || pieces.empty()) pieces.emplace_back();
    pieces.back() += c.Bytes;
    joinNext = NeverEndsALine(c.Code);
  }
  return pieces;
}

std::string_view WithoutTrailingSpaces(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

void WrapParagraph(std::string_view paragraph, int maxWidth, const std::function<int(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
  std::string line;
  auto finish = [&] {
    lines.emplace_back(WithoutTrailingSpaces(line));
    line.clear();
  };
  for (const std::string& piece : Pieces(Characters(paragraph))) {
    if (measure(WithoutTrailingSpaces(line + piece)) <= maxWidth) {
      line += piece;
      continue;
    }
    if (!line.empty()) finish();
    if (measure(WithoutTrailingSpaces(piece)) <= maxWidth) {
      line = piece;
      continue;
    }
    // A piece wider than a whole line is cut wherever the width runs out.
    for (const TChar& c : Characters(piece)) {
      if (!line.empty() && measure(WithoutTrailingSpaces(line + std::string(c.Bytes))) > maxWidth) finish();
      line += c.Bytes;
    }
  }
  finish();
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = text.find('\n');
    WrapParagraph(text.substr(0, end), maxWidth, measure, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace selvane::platform::sdl
