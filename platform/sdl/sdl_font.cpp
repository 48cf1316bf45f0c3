// Font lookup through fontconfig. The family a form description names comes
// from another system, where it is always installed; here it usually is not,
// and fontconfig would then answer with its default font, which has no
// Japanese. So the answer is taken only if it shows Japanese, and otherwise
// the stand-in or the best Japanese font is asked for.
#include "sdl_font.h"

#include <fontconfig/fontconfig.h>

#include <string>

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

std::optional<TFontFile> FileOf(FcPattern* font) {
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

void Complete(FcPattern* pattern) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
}

}  // namespace

std::optional<TFontFile> FindDialogFont(std::string_view familyName) {
  if (!FcInit()) return std::nullopt;

  // The named family first, then its stand-ins.
  TPattern named(JapanesePattern());
  if (!familyName.empty()) FcPatternAddString(named.Pattern, FC_FAMILY, Utf8(std::string(familyName).c_str()));
  for (std::string_view family : StandInFamilies) {
    FcPatternAddString(named.Pattern, FC_FAMILY, Utf8(std::string(family).c_str()));
  }
  Complete(named.Pattern);
  FcResult result = FcResultNoMatch;
  TPattern match(FcFontMatch(nullptr, named.Pattern, &result));
  if (match.Pattern && ShowsJapanese(match.Pattern)) return FileOf(match.Pattern);

  // Any font that shows Japanese, in fontconfig's order of preference.
  TPattern japanese(JapanesePattern());
  Complete(japanese.Pattern);
  FcFontSet* sorted = FcFontSort(nullptr, japanese.Pattern, FcTrue, nullptr, &result);
  std::optional<TFontFile> found;
  if (sorted) {
    for (int k = 0; k < sorted->nfont && !found; ++k) {
      TPattern font(FcFontRenderPrepare(nullptr, japanese.Pattern, sorted->fonts[k]));
      if (font.Pattern && ShowsJapanese(font.Pattern)) found = FileOf(font.Pattern);
    }
    FcFontSetDestroy(sorted);
  }
  if (found) return found;
  return match.Pattern ? FileOf(match.Pattern) : std::nullopt;
}

}  // namespace selvane::platform::sdl
