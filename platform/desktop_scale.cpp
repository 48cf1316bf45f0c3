// The whole factor of a desktop scale, and the readings of the settings that
// give one.
#include "platform/desktop_scale.h"

#include <cmath>

namespace selvane::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int WholeScale(double s) {
  if (!(s >= 1.0)) return 1;  // below 1, or not a number
  if (s >= MaxWholeScale) return MaxWholeScale;
  // Halves up: 1.5 draws at 2, 2.5 at 3.
  return static_cast<int>(std::floor(s + 0.5));
}

std::optional<double> ParseDecimal(std::string_view text) {
  text = Trimmed(text);
  double value = 0;
  std::size_t i = 0;
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    double place = 0.1;
    for (++i; i < text.size() && IsDigit(text[i]); ++i, place /= 10) {
      value += (text[i] - '0') * place;
      digits = true;
    }
  }
  if (!digits || i != text.size()) return std::nullopt;
  return value;
}

int XDesktopScale(std::optional<std::string_view> gdkScale, std::optional<std::string_view> xftDpi) {
  if (gdkScale) {
    const std::string_view whole = Trimmed(*gdkScale);
    const std::optional<double> value = ParseDecimal(whole);
    // GTK takes only a whole number; anything else leaves the choice to
    // Xft.dpi, as an unset GDK_SCALE does.
    if (value && *value >= 1 && whole.find('.') == std::string_view::npos) return WholeScale(*value);
  }
  if (xftDpi) {
    if (const std::optional<double> dpi = ParseDecimal(*xftDpi); dpi && *dpi > 0) return WholeScale(ScaleOfDpi(*dpi));
  }
  return 1;
}

}  // namespace selvane::platform
