// The font of the toolkit's own message box, found through fontconfig and
// drawn by FreeType through SDL2_ttf.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvane::platform::sdl {

// A font face as fontconfig gives it.
struct TFontFile {
  std::string Path;
  int Index = 0;  // the face within the file
  std::string Family;
  // Whether it has every character of the text it was found for.
  bool ShowsEveryCharacter = true;
};

// The families that stand in for the one a form description names where it
// is not installed: IPA P Gothic, the free font made to replace it, by its
// Latin and its Japanese name.
inline constexpr std::string_view StandInFamilies[] = {"IPAPGothic", "IPA Pゴシック"};

// The font for the toolkit's texts, which are Japanese: the named family (or
// whatever the system's font configuration maps its name to) when that shows
// Japanese; else its stand-in; else the font fontconfig finds best for
// Japanese; else, as a last resort, the best match for the name, which may
// show no Japanese at all. Nothing when fontconfig knows no font. Tells whether
// the font has every character of text (UTF-8; line breaks and other control
// characters need none, nor do bytes that are no UTF-8).
std::optional<TFontFile> FindDialogFont(std::string_view familyName, std::string_view text = {});

}  // namespace selvane::platform::sdl
