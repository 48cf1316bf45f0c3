// How the program is asked to show itself, read off its command line: in a
// window of its own (no arguments), or as a screen saver, by the conventions
// of xscreensaver on Linux and of Windows' screen savers for selvane.scr.
// Plain text in, plain values out: no window system here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace selvane {

enum class TShowKind {
  // The program's own 400 by 400 window, as ever.
  Window,
  // The picture in a window it is given: on X that window (0: the root
  // window); on Windows a child covering the window's client area.
  Given,
  // A window of its own over the whole screen, every monitor, which a key,
  // a click or a move of the pointer ends (Windows' /s).
  Screen,
  // The screen saver's settings: a box saying there are none, owned by the
  // window named, if any (Windows' /c).
  Settings,
};

struct TShowOptions {
  TShowKind Kind = TShowKind::Window;
  // Given: the window; Settings: the owner of the box, 0 for none.
  std::uint64_t Handle = 0;
  friend bool operator==(const TShowOptions&, const TShowOptions&) = default;
};

// The options, or why there are none: one line that the program writes to
// standard error before it ends with exit code 2.
struct TParsedOptions {
  std::optional<TShowOptions> Options;
  std::string Error;
};

// A window's number as a screen saver's host writes it: decimal, or
// hexadecimal after 0x (or 0X); nothing for anything else, for 0 and for a
// number beyond the limit.
std::optional<std::uint64_t> ParseWindowNumber(std::string_view text, std::uint64_t limit);

// selvane's arguments on Linux (argv without the program's name):
//   none               its own window
//   --root             the window named by XSCREENSAVER_WINDOW (the value
//                      given, nullptr when it is not set), else the root
//                      window
//   --window-id ID     the window ID
// Anything else is an error.
TParsedOptions ParseHackArguments(std::span<const std::string_view> args, const char* xscreensaverWindow);

// selvane.scr's arguments, as Windows gives them to a screen saver, the
// letters in either case and the handle after a colon or a space:
//   /s                 the whole screen
//   /p HWND            a preview in the window HWND
//   /c, /c HWND        the settings (a box saying there are none), owned by
//                      HWND when given
//   none               the settings, as Windows asks for them then
// Anything else is an error.
TParsedOptions ParseScreenSaverArguments(std::span<const std::string_view> args);

}  // namespace selvane
