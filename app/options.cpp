// Reading the command line of the window program and of the screen saver.
#include "app/options.h"

#include <cctype>
#include <limits>

namespace selvane {

namespace {

constexpr std::uint64_t XWindowLimit = 0xFFFFFFFFu;  // X window IDs are 32-bit
// Windows handles may use the whole 64-bit range.
constexpr std::uint64_t HandleLimit = std::numeric_limits<std::uint64_t>::max();

// Shown and Refused build the two outcomes: options with an empty error, or no options with the
// line to print.
TParsedOptions Shown(TShowKind kind, std::uint64_t handle = 0) { return {TShowOptions{kind, handle}, {}}; }
TParsedOptions Refused(std::string error) { return {std::nullopt, std::move(error)}; }

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace

// Hexadecimal only when something follows 0x: "0x" alone stays decimal and is refused at the x.
std::optional<std::uint64_t> ParseWindowNumber(std::string_view text, std::uint64_t limit) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Tests value * base + digit <= limit without overflowing. For limit 0xFFFFFFFF, base 16,
    // value 0x10000000 and digit 0, (0xFFFFFFFF - 0) / 16 is 0x0FFFFFFF, below value, so the
    // number is refused.
    if (value > (limit - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  // Zero, written as 0 or 0x0, is refused like any malformed number.
  if (value == 0) return std::nullopt;
  return value;
}

TParsedOptions ParseHackArguments(std::span<const std::string_view> args, const char* xscreensaverWindow) {
  if (args.empty()) return Shown(TShowKind::Window);
  // xscreensaver's settings add --window-id for the preview after the
  // programs: line's own --root, so any number of the two may come, and the
  // last one says where to draw.
  bool root = false;
  std::uint64_t given = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--root") {
      root = true;
      continue;
    }
    if (arg != "--window-id") {
      return Refused("unexpected argument " + Quoted(arg) + " (the options are --root and --window-id ID)");
    }
    if (i + 1 == args.size()) return Refused("--window-id needs the window's ID");
    const auto window = ParseWindowNumber(args[++i], XWindowLimit);
    if (!window) return Refused(Quoted(args[i]) + " is not a window ID (decimal, or hexadecimal after 0x)");
    // A later --window-id undoes an earlier --root; a later --root sets root again, so the last of
    // the two decides.
    root = false;
    given = *window;
  }
  if (!root) return Shown(TShowKind::Given, given);
  // --root with XSCREENSAVER_WINDOW unset or empty draws on the X root window, handle 0.
  if (!xscreensaverWindow || !*xscreensaverWindow) return Shown(TShowKind::Given, 0);
  const auto window = ParseWindowNumber(xscreensaverWindow, XWindowLimit);
  if (!window) {
    return Refused("XSCREENSAVER_WINDOW is " + Quoted(xscreensaverWindow) +
                   ", not a window ID (decimal, or hexadecimal after 0x)");
  }
  return Shown(TShowKind::Given, *window);
}

TParsedOptions ParseScreenSaverArguments(std::span<const std::string_view> args) {
  if (args.empty()) return Shown(TShowKind::Settings);
  std::string_view first = args[0];
  std::string_view handle;
  bool handleGiven = false;
  // The first argument must be a slash or dash and one letter, optionally with a colon and the
  // handle, as in /p:1234; /px is refused because its third character is not a colon.
  if (first.size() >= 2 && (first[0] == '/' || first[0] == '-')) {
    if (first.size() > 2) {
      if (first[2] != ':') return Refused("unexpected argument " + Quoted(first) + " (the options are /s, /p HWND and /c)");
      handle = first.substr(3);
      handleGiven = true;
    }
  } else {
    return Refused("unexpected argument " + Quoted(first) + " (the options are /s, /p HWND and /c)");
  }
  std::size_t used = 1;
  // Without a handle after a colon, a second argument is the handle and any third is refused; for
  // "/s 5", used becomes 2 and the s case then refuses the handle.
  if (!handleGiven && args.size() > 1) {
    handle = args[1];
    handleGiven = true;
    used = 2;
  }
  if (args.size() > used) {
    return Refused("unexpected argument " + Quoted(args[used]) + " (the options are /s, /p HWND and /c)");
  }
  std::optional<std::uint64_t> window;
  // The handle is checked before the letter, so "/x 0" is refused for its handle, not for its
  // letter.
  if (handleGiven) {
    window = ParseWindowNumber(handle, HandleLimit);
    if (!window) return Refused(Quoted(handle) + " is not a window handle");
  }
  switch (std::tolower(static_cast<unsigned char>(first[1]))) {
    case 's':
      if (handleGiven) return Refused("/s takes no window handle");
      return Shown(TShowKind::Screen);
    case 'p':
      if (!window) return Refused("/p needs the handle of the window to show the preview in");
      return Shown(TShowKind::Given, *window);
    case 'c':
      // /c with no handle gives the box no owner, handle 0.
      return Shown(TShowKind::Settings, window.value_or(0));
    default:
      return Refused("unexpected argument " + Quoted(first) + " (the options are /s, /p HWND and /c)");
  }
}

}  // namespace selvane
