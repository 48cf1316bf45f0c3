// The command lines the program and the screen saver are given: by
// xscreensaver on Linux, by Windows' screen saver settings for selvane.scr.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace selvane {
namespace {

// One command line and what the parser must make of it; the Expected field alone decides whether
// the case is a success or a refusal.
struct TArgumentCase {
  std::vector<std::string_view> Args;
  const char* Environment;  // XSCREENSAVER_WINDOW; nullptr: not set
  std::optional<TShowOptions> Expected;  // nothing: refused
};

// GoogleTest's PrintToString finds this overload because it lives in the case's namespace. Each
// argument is printed in brackets, so an empty argument shows as "[]" rather than vanishing, and
// the environment appears only when it is set.
void PrintTo(const TArgumentCase& c, std::ostream* out) {
  for (std::string_view a : c.Args) *out << '[' << a << ']';
  if (c.Environment) *out << " with XSCREENSAVER_WINDOW=" << c.Environment;
}

// A refusal passes only with no Options and a non-empty Error. A success needs Options whose Kind
// and Handle both match.
void ExpectParsed(const TParsedOptions& parsed, const std::optional<TShowOptions>& expected) {
  if (!expected) {
    // The streamed message is evaluated only when the expectation fails, which is when Options
    // holds a value, so dereferencing it here is sound.
    EXPECT_FALSE(parsed.Options) << "taken as kind " << static_cast<int>(parsed.Options->Kind);
    // One line, which the program writes after "selvane: ".
    EXPECT_FALSE(parsed.Error.empty());
    // A line feed inside the error would split the "selvane: " line the program prints.
    EXPECT_EQ(parsed.Error.find('\n'), std::string::npos) << parsed.Error;
    return;
  }
  // ASSERT rather than EXPECT returns from the helper, so the two dereferences below never run on
  // an empty Options.
  ASSERT_TRUE(parsed.Options) << parsed.Error;
  // Both sides are compared as ints so that a mismatch prints as numbers.
  EXPECT_EQ(static_cast<int>(parsed.Options->Kind), static_cast<int>(expected->Kind));
  EXPECT_EQ(parsed.Options->Handle, expected->Handle);
}

// The handle comes from XSCREENSAVER_WINDOW only with --root, and --root with the variable unset
// or empty still succeeds with handle 0. Handles are decimal or 0x/0X hexadecimal: 0x1A00007 =
// 16777216 + 10485760 + 7 = 27262983, the same as the decimal case. Zero, negative and anything
// above 4294967295 are refused. When --window-id comes last, a malformed variable is never read.
TEST(HackArgumentsTest, XscreensaversConventionsAndNothingElse) {
  using K = TShowKind;
  const TArgumentCase cases[] = {
      {{}, nullptr, TShowOptions{K::Window, 0}},
      // Without arguments the window program stays as it is, whatever the
      // environment holds.
      {{}, "0x400001", TShowOptions{K::Window, 0}},
      {{"--root"}, nullptr, TShowOptions{K::Given, 0}},
      {{"--root"}, "", TShowOptions{K::Given, 0}},
      {{"--root"}, "0x1A00007", TShowOptions{K::Given, 0x1A00007}},
      {{"--root"}, "0X1a00007", TShowOptions{K::Given, 0x1A00007}},
      {{"--root"}, "27262983", TShowOptions{K::Given, 27262983}},
      {{"--root"}, "0xZZ", std::nullopt},
      {{"--root"}, "-5", std::nullopt},
      {{"--root"}, "0", std::nullopt},
      {{"--root"}, "0x100000000", std::nullopt},
      {{"--window-id", "0x2e00003"}, nullptr, TShowOptions{K::Given, 0x2E00003}},
      {{"--window-id", "48234499"}, "0x1", TShowOptions{K::Given, 48234499}},
      {{"--window-id", "4294967295"}, nullptr, TShowOptions{K::Given, 4294967295u}},
      {{"--window-id"}, nullptr, std::nullopt},
      {{"--window-id", "window"}, nullptr, std::nullopt},
      {{"--window-id", "0x"}, nullptr, std::nullopt},
      {{"--window-id", "12abc"}, nullptr, std::nullopt},
      {{"--window-id", "4294967296"}, nullptr, std::nullopt},
      // xscreensaver's settings start the preview as the programs: line
      // says with --window-id after it: the later option wins.
      {{"--root", "--window-id", "0xC00E64"}, nullptr, TShowOptions{K::Given, 0xC00E64}},
      {{"--root", "--window-id", "0xC00E64"}, "0x1A00007", TShowOptions{K::Given, 0xC00E64}},
      {{"--root", "--window-id", "0xC00E64"}, "0xZZ", TShowOptions{K::Given, 0xC00E64}},
      {{"--window-id", "1", "--root"}, nullptr, TShowOptions{K::Given, 0}},
      {{"--window-id", "1", "--root"}, "0x1A00007", TShowOptions{K::Given, 0x1A00007}},
      {{"--window-id", "1", "--window-id", "2"}, nullptr, TShowOptions{K::Given, 2}},
      {{"--root", "--root"}, "0x1A00007", TShowOptions{K::Given, 0x1A00007}},
      {{"--root", "--window-id"}, nullptr, std::nullopt},
      {{"--root", "--window-id", "window"}, nullptr, std::nullopt},
      {{"--window-id", "window", "--root"}, nullptr, std::nullopt},
      {{"--root", "--help"}, nullptr, std::nullopt},
      {{"--window-id", "1", "2"}, nullptr, std::nullopt},
      {{"-root"}, nullptr, std::nullopt},
      {{"--ROOT"}, nullptr, std::nullopt},
      {{"--window-id=5"}, nullptr, std::nullopt},
      {{"--help"}, nullptr, std::nullopt},
      {{""}, nullptr, std::nullopt},
      {{"/s"}, nullptr, std::nullopt},
  };
  for (const TArgumentCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    // Environment goes through as a raw pointer; nullptr stands for a variable that is not set, as
    // opposed to one set to "".
    ExpectParsed(ParseHackArguments(c.Args, c.Environment), c.Expected);
  }
}

// A switch starts with '/' or '-' in either case. For /p the handle may follow after a colon or as
// the next argument, and 0x4D2 reads as 1234. The 64-bit handle 18446744071562067968 exceeds the
// largest signed 64-bit value, so it parses only if read unsigned. /c takes its handle optionally,
// leaving 0 without one, while /s takes none.
TEST(ScreenSaverArgumentsTest, WindowsConventionsInEitherCaseWithAColonOrASpace) {
  using K = TShowKind;
  const TArgumentCase cases[] = {
      // No argument: Windows asks for the settings this way too.
      {{}, nullptr, TShowOptions{K::Settings, 0}},
      {{"/s"}, nullptr, TShowOptions{K::Screen, 0}},
      {{"/S"}, nullptr, TShowOptions{K::Screen, 0}},
      {{"-s"}, nullptr, TShowOptions{K::Screen, 0}},
      {{"/p", "1234"}, nullptr, TShowOptions{K::Given, 1234}},
      {{"/P", "1234"}, nullptr, TShowOptions{K::Given, 1234}},
      {{"/p:1234"}, nullptr, TShowOptions{K::Given, 1234}},
      {{"/P:0x4D2"}, nullptr, TShowOptions{K::Given, 1234}},
      // A 64-bit system's handles as Windows writes them, unsigned.
      {{"/p", "18446744071562067968"}, nullptr, TShowOptions{K::Given, 18446744071562067968u}},
      {{"/c"}, nullptr, TShowOptions{K::Settings, 0}},
      {{"/C"}, nullptr, TShowOptions{K::Settings, 0}},
      {{"/c:5678"}, nullptr, TShowOptions{K::Settings, 5678}},
      {{"/c", "5678"}, nullptr, TShowOptions{K::Settings, 5678}},
      {{"/p"}, nullptr, std::nullopt},
      {{"/p:"}, nullptr, std::nullopt},
      {{"/p", "window"}, nullptr, std::nullopt},
      {{"/p", "-1"}, nullptr, std::nullopt},
      {{"/p", "0"}, nullptr, std::nullopt},
      {{"/s", "1234"}, nullptr, std::nullopt},
      {{"/s:1234"}, nullptr, std::nullopt},
      {{"/c", "1", "2"}, nullptr, std::nullopt},
      {{"/x"}, nullptr, std::nullopt},
      {{"/a"}, nullptr, std::nullopt},
      {{"/save"}, nullptr, std::nullopt},
      {{"/"}, nullptr, std::nullopt},
      {{"s"}, nullptr, std::nullopt},
      {{"--root"}, nullptr, std::nullopt},
  };
  // Each case runs under its own trace, so a failure names the arguments that caused it, while the
  // remaining cases still run.
  for (const TArgumentCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    ExpectParsed(ParseScreenSaverArguments(c.Args), c.Expected);
  }
}

}  // namespace
}  // namespace selvane
