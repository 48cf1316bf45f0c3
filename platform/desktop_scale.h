// The one rule by which every system's desktop scale becomes the whole factor
// the program's windows are drawn at. A desktop set to 200 % (Xft.dpi 192,
// Windows' 192 dots per inch, a browser's device pixel ratio of 2, a Wayland
// output's buffer scale of 2) has scale 2: the form's client area is then
// twice its size in each direction, each cell of the picture a 2 by 2 block
// of exactly its colour, and the message box twice its size with its text
// set at that size. Only whole factors are used: at 150 % a cell cannot be
// a block of one and a half pixels, so the nearest whole number is taken,
// halves going up (150 % draws at 2), and never less than 1.
//
// Pure: every backend reads its own system's scale and asks here.
#pragma once

#include <optional>
#include <string_view>

namespace selvane::platform {

// The largest factor any desktop is taken at: 3200 pixels for the 400 of the
// client area, beyond the screens made today. A scale beyond it (a typing
// error in a variable) is taken at this.
inline constexpr int MaxWholeScale = 8;

// The whole factor for a desktop scale s: the nearest whole number, halves
// up, at least 1 and at most MaxWholeScale; 1 for a scale that is not a
// number.
int WholeScale(double s);

// The scale of a desktop that counts dots per inch (Windows' LogPixels, X's
// Xft.dpi): dpi / 96, the dots per inch every layout of the program is made
// for.
inline double ScaleOfDpi(double dpi) { return dpi / 96.0; }

// A decimal number as the settings write it ("192", "144.5", " 96.0 "):
// digits, optionally a point and more digits, blanks around; nothing for
// anything else, a negative number included. The locale plays no part.
std::optional<double> ParseDecimal(std::string_view text);

// The whole factor of an X desktop, from what a program there is told once
// at its start: GDK_SCALE, where it is set to a whole number, wins, as it
// does for GTK's programs; otherwise Xft.dpi of the display's resources
// (what GNOME and KDE set for their scale) divided by 96; otherwise 1.
// Each argument is the text as found, or nothing where it is not set.
int XDesktopScale(std::optional<std::string_view> gdkScale, std::optional<std::string_view> xftDpi);

}  // namespace selvane::platform
