// The whole factor of a desktop scale, and the settings of an X desktop that
// give it: each rule as a table of what a user may have set.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/desktop_scale.h"

namespace selvane::platform {
namespace {

// The table pins WholeScale's rounding and clamping: halves go up (1.5 gives 2, 2.5 gives 3), and
// results stay between 1 and 8, so zero, negatives, -infinity and NaN give 1 while 9, 1e300 and
// infinity give 8.
TEST(WholeScaleTest, TheNearestWholeNumberHalvesUpAtLeastOneAtMostTheLargest) {
  struct TCase {
    double Scale;
    int Whole;
  };
  const TCase cases[] = {
      {1.0, 1},   {1.25, 1},  {1.49, 1},   {1.5, 2},  {1.75, 2}, {2.0, 2}, {2.25, 2}, {2.5, 3},  {3.0, 3},
      {0.5, 1},   {0.75, 1},  {0.0, 1},    {-2.0, 1}, {7.4, 7},  {7.5, 8}, {8.0, 8},  {9.0, 8},  {1e300, 8},
      {std::numeric_limits<double>::infinity(), 8}, {-std::numeric_limits<double>::infinity(), 1},
      {std::nan(""), 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(WholeScale(c.Scale), c.Whole) << "scale " << c.Scale;
}

// Dots per inch are taken over 96 before rounding: 144 is 1.5 and gives 2, while 143 is just under
// 1.5 and gives 1; 48 and 0 fall below one and clamp to 1.
TEST(WholeScaleTest, DotsPerInchCountFrom96) {
  struct TCase {
    double Dpi;
    int Whole;
  };
  // What Windows offers (100 % to 300 %) and what X desktops write.
  const TCase cases[] = {{96, 1},  {120, 1}, {143, 1}, {144, 2}, {168, 2}, {192, 2},
                         {216, 2}, {240, 3}, {288, 3}, {48, 1},  {0, 1}};
  for (const TCase& c : cases) EXPECT_EQ(WholeScale(ScaleOfDpi(c.Dpi)), c.Whole) << c.Dpi << " dpi";
}

TEST(ParseDecimalTest, DigitsWithAnOptionalPointAndBlanksAround) {
  struct TCase {
    std::string_view Text;
    std::optional<double> Value;
  };
  // Only plain digits with at most one point, with blanks (space, tab, newline) around them,
  // parse; signs, exponents, commas, hex, inner blanks and units all give no value.
  const TCase cases[] = {
      {"192", 192.0}, {" 96 ", 96.0}, {"96.0", 96.0}, {"144.5", 144.5}, {"\t120\n", 120.0}, {".5", 0.5},
      {"2.", 2.0},    {"", std::nullopt},    {" ", std::nullopt},  {".", std::nullopt},  {"-192", std::nullopt},
      {"+2", std::nullopt}, {"1e2", std::nullopt}, {"96dpi", std::nullopt}, {"1,5", std::nullopt},
      {"9 6", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const TCase& c : cases) {
    const std::optional<double> value = ParseDecimal(c.Text);
    // Asserting presence first stops the loop before the dereference below can touch an empty
    // optional.
    ASSERT_EQ(value.has_value(), c.Value.has_value()) << "\"" << c.Text << "\"";
    if (value) {
      EXPECT_DOUBLE_EQ(*value, *c.Value) << "\"" << c.Text << "\"";
    }
  }
}

// GDK_SCALE wins only when it reads as a whole number of at least one; "1.5", "0", "-2", "two" and
// "" fall through to Xft.dpi over 96, and with neither usable the result is 1.
TEST(XDesktopScaleTest, AWholeGdkScaleWinsElseXftDpiOver96ElseOne) {
  struct TCase {
    std::optional<std::string_view> GdkScale;
    std::optional<std::string_view> XftDpi;
    int Whole;
  };
  const std::nullopt_t unset = std::nullopt;
  const TCase cases[] = {
      {unset, unset, 1},
      {unset, "96", 1},
      {unset, "192", 2},
      {unset, "144", 2},    // 150 %: halves up
      {unset, "120", 1},    // 125 %
      {unset, "288", 3},
      {unset, "196.8", 2},  // KDE's fractional settings
      {unset, "", 1},
      {unset, "lots", 1},
      {unset, "0", 1},
      {"2", unset, 2},
      {"2", "96", 2},       // GDK_SCALE wins ...
      {"1", "192", 1},      // ... either way
      {" 3 ", "192", 3},
      {"1.5", "192", 2},    // not a whole number: Xft.dpi decides
      {"0", "192", 2},      // not a scale
      {"", "192", 2},
      {"two", unset, 1},
      {"-2", "192", 2},
      {"100", unset, MaxWholeScale},
  };
  // Absent values print as "(unset)" so a failure message tells them apart from an empty setting.
  const auto shown = [](std::optional<std::string_view> text) { return text ? *text : std::string_view("(unset)"); };
  for (const TCase& c : cases) {
    EXPECT_EQ(XDesktopScale(c.GdkScale, c.XftDpi), c.Whole)
        << "GDK_SCALE \"" << shown(c.GdkScale) << "\", Xft.dpi \"" << shown(c.XftDpi) << "\"";
  }
}

}  // namespace
}  // namespace selvane::platform
