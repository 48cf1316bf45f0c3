// Every text the program and its toolkit can show in a message box, set in
// the font the toolkit picks for the main window's font name: no character
// may come out as a missing-glyph box. The texts are the string literals of
// the program's and the toolkit's sources (those of the Win32 backend, whose
// boxes are the system's own, aside), so a new message is checked as soon as
// it is written; the system's technical details, which follow in
// parentheses, are printable ASCII.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/sdl/sdl_font.h"

namespace selvane {
namespace {

namespace fs = std::filesystem;

struct TLiteral {
  std::string Where;  // file:line
  std::string Text;
};

// The string literals of C++ source, comments and character literals
// skipped; escapes are taken as the characters they stand for.
std::vector<TLiteral> StringLiterals(const std::string& source, const std::string& file) {
  std::vector<TLiteral> literals;
  int line = 1;
  std::size_t k = 0;
  auto isIdentifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (k < source.size()) {
    const char c = source[k];
    if (c == '\n') ++line;
    if (source.compare(k, 2, "//") == 0) {
      k = source.find('\n', k);
      if (k == std::string::npos) break;
      continue;
    }
    if (source.compare(k, 2, "/*") == 0) {
      const std::size_t end = source.find("*/", k + 2);
      for (std::size_t j = k; j < end && j < source.size(); ++j) line += source[j] == '\n';
      k = end == std::string::npos ? source.size() : end + 2;
      continue;
    }
    if (c == '\'' && !(k > 0 && isIdentifier(source[k - 1]) && std::isdigit(static_cast<unsigned char>(source[k - 1])))) {
      // A character literal (not a digit separator).
      ++k;
      while (k < source.size() && source[k] != '\'') k += source[k] == '\\' ? 2 : 1;
      ++k;
      continue;
    }
    if (c == '"') {
      TLiteral literal{file + ":" + std::to_string(line), ""};
      const bool raw = k > 0 && source[k - 1] == 'R';
      if (raw) {
        const std::size_t open = source.find('(', k);
        std::string close = ")";
        close.append(source, k + 1, open - k - 1);
        close += '"';
        const std::size_t end = source.find(close, open);
        literal.Text = source.substr(open + 1, end - open - 1);
        for (char t : literal.Text) line += t == '\n';
        k = end + close.size();
      } else {
        for (++k; k < source.size() && source[k] != '"'; ++k) {
          if (source[k] != '\\') {
            literal.Text += source[k];
            continue;
          }
          const char escaped = source[++k];
          literal.Text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
        ++k;
      }
      literals.push_back(std::move(literal));
      continue;
    }
    ++k;
  }
  return literals;
}

std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> codes;
  for (std::size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t j = 1; j < length && k + j < text.size(); ++j) {
      code = code << 6 | (static_cast<unsigned char>(text[k + j]) & 0x3F);
    }
    codes.push_back(code);
    k += length;
  }
  return codes;
}

TEST(DialogTextsTest, EveryCharacterOfEveryTextHasAGlyphInTheFontTheToolkitPicks) {
  const std::string_view name = TForm1::Description().Font.Name;
  const auto file = platform::sdl::FindDialogFont(name);
  ASSERT_TRUE(file) << "fontconfig found no font at all";
  // Where the named font is not installed, its free stand-in serves, which
  // the program's package depends on.
  bool expected = file->Family == name;
  for (std::string_view family : platform::sdl::StandInFamilies) expected = expected || file->Family == family;
  EXPECT_TRUE(expected) << "picked " << file->Family << " (" << file->Path << ")";

  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFontIndex(file->Path.c_str(), 14, file->Index);
  ASSERT_NE(font, nullptr) << TTF_GetError();

  std::vector<TLiteral> texts;
  const fs::path root = SELVANE_SOURCE_DIR;
  for (const char* folder : {"app", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      if (path.parent_path().filename() == "win32") continue;
      std::ifstream in(path, std::ios::binary);
      std::ostringstream source;
      source << in.rdbuf();
      for (TLiteral& literal : StringLiterals(source.str(), fs::relative(path, root).string())) {
        texts.push_back(std::move(literal));
      }
    }
  }
  std::string ascii;
  for (char c = ' '; c <= '~'; ++c) ascii += c;
  texts.push_back({"the system's details", ascii});
  // The texts the sources must have given: a sign that they were read.
  bool sawStartUpMessage = false;
  for (const TLiteral& text : texts) sawStartUpMessage = sawStartUpMessage || text.Text == TimerResolutionErrorText;
  EXPECT_TRUE(sawStartUpMessage);

  for (const TLiteral& text : texts) {
    std::string missing;
    for (const char32_t code : CodePoints(text.Text)) {
      if (code < 0x20) continue;
      if (!TTF_GlyphIsProvided32(font, code)) missing += " U+" + [code] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
        return std::string(hex);
      }();
    }
    EXPECT_TRUE(missing.empty()) << text.Where << " \"" << text.Text << "\" lacks" << missing;
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

}  // namespace
}  // namespace selvane
