// Font lookup through fontconfig. The family a form description names comes
// from another system, where it is always installed; here it usually is not,
// and fontconfig would then answer with its default font, which has no
// Japanese. So the answer is taken only if it shows Japanese, and otherwise
// the stand-in or the best Japanese font is asked for.
//
// Each lookup loads the font configuration of its own (from fontconfig's
// caches, some milliseconds) and lets it go again: a box is rare, and nothing
// of fontconfig stays in the process between boxes.
#include "platform/sdl/sdl_font.h"

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace selvane::platform::sdl {

namespace {

const FcChar8* Utf8(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// Owns a fontconfig pattern.
struct TPattern {
  FcPattern* Pattern;
  explicit TPattern(FcPattern* pattern) : Pattern(pattern) {}
  ~TPattern() {
    if (Pattern) FcPatternDestroy(Pattern);
  }
  TPattern(const TPattern&) = delete;
  TPattern& operator=(const TPattern&) = delete;
};

bool ShowsJapanese(FcPattern* font) {
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch) return false;
  return FcLangSetHasLang(languages, Utf8("ja")) == FcLangEqual;
}

// The characters of UTF-8 text, less the control characters; bytes that are
// no UTF-8 are passed over.
std::vector<FcChar32> CharactersOf(std::string_view text) {
  std::vector<FcChar32> characters;
  const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
  int left = static_cast<int>(text.size());
  while (left > 0) {
    FcChar32 character = 0;
    const int length = FcUtf8ToUcs4(bytes, &character, left);
    if (length <= 0) {
      ++bytes, --left;
      continue;
    }
    if (character >= 0x20 && character != 0x7F) characters.push_back(character);
    bytes += length, left -= length;
  }
  return characters;
}

// Whether the font has a glyph for each character.
bool HasAll(FcPattern* font, const std::vector<FcChar32>& characters) {
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set) return characters.empty();
  for (const FcChar32 character : characters) {
    if (!FcCharSetHasChar(set, character)) return false;
  }
  return true;
}

std::optional<TFontFile> FileOf(FcPattern* font, const std::vector<FcChar32>& characters) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) return std::nullopt;
  TFontFile file;
  file.Path = reinterpret_cast<const char*>(path);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) file.Index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family) {
    file.Family = reinterpret_cast<const char*>(family);
  }
  file.ShowsEveryCharacter = HasAll(font, characters);
  return file;
}

// A pattern asking for Japanese text, filled in as fontconfig fills in every
// request (the system's and the user's rules, then the defaults).
FcPattern* JapanesePattern() {
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* languages = FcLangSetCreate();
  FcLangSetAdd(languages, Utf8("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, languages);
  FcLangSetDestroy(languages);
  return pattern;
}

void Complete(FcConfig* config, FcPattern* pattern) {
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
}

std::optional<TFontFile> Find(FcConfig* config, std::string_view familyName,
                              const std::vector<FcChar32>& characters) {
  // The named family first, then its stand-ins.
  TPattern named(JapanesePattern());
  if (!familyName.empty()) FcPatternAddString(named.Pattern, FC_FAMILY, Utf8(std::string(familyName).c_str()));
  for (std::string_view family : StandInFamilies) {
    FcPatternAddString(named.Pattern, FC_FAMILY, Utf8(std::string(family).c_str()));
  }
  Complete(config, named.Pattern);
  FcResult result = FcResultNoMatch;
  TPattern match(FcFontMatch(config, named.Pattern, &result));
  if (match.Pattern && ShowsJapanese(match.Pattern)) return FileOf(match.Pattern, characters);

  // Any font that shows Japanese, in fontconfig's order of preference.
  TPattern japanese(JapanesePattern());
  Complete(config, japanese.Pattern);
  FcFontSet* sorted = FcFontSort(config, japanese.Pattern, FcTrue, nullptr, &result);
  std::optional<TFontFile> found;
  if (sorted) {
    for (int k = 0; k < sorted->nfont && !found; ++k) {
      TPattern font(FcFontRenderPrepare(config, japanese.Pattern, sorted->fonts[k]));
      if (font.Pattern && ShowsJapanese(font.Pattern)) found = FileOf(font.Pattern, characters);
    }
    FcFontSetDestroy(sorted);
  }
  if (found) return found;
  return match.Pattern ? FileOf(match.Pattern, characters) : std::nullopt;
}

}  // namespace

std::optional<TFontFile> FindDialogFont(std::string_view familyName, std::string_view text) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return std::nullopt;
  std::optional<TFontFile> found = Find(config, familyName, CharactersOf(text));
  FcConfigDestroy(config);
  return found;
}

}  // namespace selvane::platform::sdl
