/*
 * Checks ParseRenderOptions against whole command lines, putting a program name in front so each
 * case lists only its arguments. Good lines must give Run with the start and frame offsets they
 * spell out. Bad lines must give Error with a one-line message that names the culprit in the
 * program's own words. Further cases fix where --rgb and --lines send output, that a trailing "--"
 * is harmless, and when help or version wins over other faults and when it does not.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/render_options.h"

namespace selvane {
namespace {

// args is taken by value so the program name can be inserted in front without touching the
// caller's list, and argv[0] is then "selvane-render", as it would be when the program is run.
TParseResult Parse(std::vector<const char*> args, TRenderOptions& options, std::string& message) {
  args.insert(args.begin(), "selvane-render");
  return ParseRenderOptions(static_cast<int>(args.size()), args.data(), options, message);
}

TEST(RenderOptions, GoodCommandLines) {
  struct Case {
    std::vector<const char*> Args;
    std::uint32_t Start;
    std::vector<std::int64_t> Offsets;
  };
  // Offsets come from --at as listed, negative ones kept, or from --every and --count as every
  // times 1..count: 16 with count 3 gives 16, 32, 48, and every 0 gives zeros. The second case
  // sits on both upper limits: a start of 4294967295 and an offset at the int64 maximum.
  const Case cases[] = {
      {{"--at", "0,1000,-5"}, 0, {0, 1000, -5}},
      {{"--start", "4294967295", "--at", "9223372036854775807"}, 4294967295u, {9223372036854775807}},
      {{"--every", "16", "--count", "3"}, 0, {16, 32, 48}},
      {{"--count", "2", "--every", "0", "--start", "7"}, 7, {0, 0}},
  };
  for (const Case& c : cases) {
    TRenderOptions options;
    std::string message;
    ASSERT_EQ(Parse(c.Args, options, message), TParseResult::Run) << message;
    EXPECT_EQ(options.Start, c.Start);
    EXPECT_EQ(options.Offsets, c.Offsets);
  }
}

TEST(RenderOptions, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> Args;
    const char* Mentions;
  };
  // Each Mentions is a substring the message must contain. The limits are tried one past their
  // edge (4294967296 for --start, 9223372036854775808 for an offset, count 1000001), alongside
  // empty values given after "=" or as a separate word.
  const Case cases[] = {
      {{}, "--at"},
      {{"--bogus"}, "--bogus"},
      {{"--at"}, "--at"},
      {{"--at", ""}, "--at"},
      {{"--at", "1,,2"}, "--at"},
      {{"--at", "1,2,"}, "--at"},
      {{"--at", "12ms"}, "12ms"},
      {{"--at", "+5"}, "+5"},
      {{"--at", "9223372036854775808"}, "9223372036854775808"},
      {{"--start", "-1", "--at", "0"}, "--start"},
      {{"--start", "4294967296", "--at", "0"}, "--start"},
      {{"--start", "", "--at", "0"}, "--start"},
      {{"--start", "1", "--start", "2", "--at", "0"}, "--start"},
      {{"--every", "16"}, "--count"},
      {{"--count", "3"}, "--every"},
      {{"--every", "16", "--count", "0"}, "--count"},
      {{"--every", "16", "--count", "1000001"}, "--count"},
      {{"--every", "-1", "--count", "2"}, "--every"},
      {{"--at", "1", "--every", "16", "--count", "2"}, "--"},
      {{"--at", "1", "--png", ""}, "--png needs a directory name"},
      {{"--at", "1", "--png"}, "--png needs a directory name"},
      {{"--start"}, "--start needs a value"},
      {{"--start=", "--at", "0"}, "--start needs a value"},
      {{"--at="}, "--at needs a value"},
      {{"--at", "0", "--raw="}, "--raw needs a directory name"},
      {{"--at", "0", "--every"}, "--every needs a value"},
      {{"--at", "0", "--rgb"}, "--rgb needs a file name, or - for standard output"},
      {{"--at", "0", "--lines="}, "--lines needs a file name, or - for standard output"},
      {{"--at", "0", "--rgb", "-", "--lines", "-"}, "--rgb - and --lines - cannot both go to standard output"},
      {{"--at", "0", "--rgb", "a", "--rgb", "b"}, "--rgb is given more than once"},
      {{"--at", "1", "--at", "2"}, "--at is given more than once"},
      {{"--every", "16", "--count", "2", "--count", "3"}, "--count is given more than once"},
      {{"--at", "1", "--every", "16"}, "--at cannot be combined with --every"},
      {{"--start", "--at", "0"}, "--start takes a whole number from 0 to 4294967295, not \"--at\""},
      {{"--at=0", "extra"}, "unexpected argument \"extra\""},
      {{"--at", "1", "--", "x"}, "unexpected argument \"x\""},
      {{"-x", "--at", "1"}, "unknown option -x"},
      {{"-hx", "--at", "1"}, "unknown option -hx"},
      {{"--at", "1", "--", "--png", "d"}, "unknown option --png"},
      // Whatever the arguments hold, the message is one line.
      {{"--at", "1\n2"}, "\"1\\n2\" is not one"},
      {{"--bogus", "a\nb"}, "unknown option --bogus"},
      {{"--at", "1", "a\nb"}, "unexpected argument \"a\\nb\""},
      {{"--start", "\x1b[2J", "--at", "0"}, "not \"\\x1b[2J\""},
  };
  for (const Case& c : cases) {
    TRenderOptions options;
    std::string message;
    // EXPECT rather than ASSERT, so the message checks below still run and show what the parser
    // said.
    EXPECT_EQ(Parse(c.Args, options, message), TParseResult::Error) << c.Mentions;
    EXPECT_NE(message.find(c.Mentions), std::string::npos) << message;
    // Newlines, carriage returns and escape bytes must not reach the message; the last four cases
    // show them written out as \n and \x1b instead.
    for (const char control : {'\n', '\r', '\x1b'}) EXPECT_EQ(message.find(control), std::string::npos) << message;
    // In the program's own words, not the parser's.
    for (const char* foreign : {"required", "At Most", "Expected", "excludes", "requires", "following arguments"})
      EXPECT_EQ(message.find(foreign), std::string::npos) << message;
  }
}

// Where the video and the lines go: a file, or "-" for standard output.
TEST(RenderOptions, VideoAndLinesGoWhereTheyAreSent) {
  struct Case {
    std::vector<const char*> Args;
    const char* Rgb;
    const char* Lines;
  };
  // An empty path means that output was not asked for. "--rgb=video.rgb" shows that the "=" form
  // parses like the spaced one.
  const Case cases[] = {
      {{"--at", "0"}, "", ""},
      {{"--at", "0", "--rgb", "-"}, "-", ""},
      {{"--at", "0", "--rgb=video.rgb", "--lines", "-"}, "video.rgb", "-"},
      {{"--at", "0", "--rgb", "-", "--lines", "lines.txt"}, "-", "lines.txt"},
      {{"--at", "0", "--lines", "lines.txt"}, "", "lines.txt"},
  };
  for (const Case& c : cases) {
    TRenderOptions options;
    std::string message;
    ASSERT_EQ(Parse(c.Args, options, message), TParseResult::Run) << message;
    EXPECT_EQ(options.RgbPath, c.Rgb);
    EXPECT_EQ(options.LinesPath, c.Lines);
  }
}

TEST(RenderOptions, TheEndOfOptionsAloneIsHarmless) {
  TRenderOptions options;
  std::string message;
  // A lone "--" after the options ends them with nothing left to follow, so the run goes ahead
  // with the offset given.
  EXPECT_EQ(Parse({"--at", "5", "--"}, options, message), TParseResult::Run) << message;
  EXPECT_EQ(options.Offsets, std::vector<std::int64_t>{5});
}

TEST(RenderOptions, HelpNamesEveryOption) {
  TRenderOptions options;
  std::string message;
  ASSERT_EQ(Parse({"--help"}, options, message), TParseResult::Help);
  // Besides the options, help must name ffmpeg and the SELVANE_RENDER_THREADS variable.
  for (const char* name : {"--start", "--at", "--every", "--count", "--png", "--raw", "--rgb", "--lines", "ffmpeg", "SELVANE_RENDER_THREADS"})
    EXPECT_NE(message.find(name), std::string::npos) << name;
}

TEST(RenderOptions, VersionIsOneLine) {
  // The second list holds a bad --at value and still gives Version, so a bad value does not stop
  // --version. The message must start with "selvane-render " and have its only newline as its last
  // character.
  for (const std::vector<const char*>& args : {std::vector<const char*>{"--version"}, {"--at", "x", "--version"}}) {
    TRenderOptions options;
    std::string message;
    ASSERT_EQ(Parse(args, options, message), TParseResult::Version);
    ASSERT_EQ(message.rfind("selvane-render ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
  }
  TRenderOptions options;
  std::string message;
  ASSERT_EQ(Parse({"--help"}, options, message), TParseResult::Help);
  EXPECT_NE(message.find("--version"), std::string::npos);
}

TEST(RenderOptions, VersionRefusesWordsThatAreNoOption) {
  const struct {
    std::vector<const char*> Args;
    const char* Said;
  } cases[] = {
      {{"--version", "--bogus"}, "unknown option --bogus"},
      {{"--bogus", "--version"}, "unknown option --bogus"},
      {{"--version", "frames"}, "unexpected argument \"frames\""},
      {{"--version", "--", "0"}, "unexpected argument \"0\""},
  };
  for (const auto& c : cases) {
    TRenderOptions options;
    std::string message;
    EXPECT_EQ(Parse(c.Args, options, message), TParseResult::Error) << c.Said;
    // The whole message is compared here, so these errors are exactly the text shown, with nothing
    // added.
    EXPECT_EQ(message, c.Said);
  }
}

TEST(RenderOptions, AskingForHelpWinsOverWhatElseIsWrong) {
  // -h is the short form. "--help" wins after a bad value or an unknown option, and also when it
  // comes before an --at that lacks its value.
  const std::vector<const char*> lines[] = {
      {"-h"}, {"--at", "0", "--help"}, {"--bogus", "--help"}, {"--start", "abc", "--help"}, {"--help", "--at"}};
  for (const auto& args : lines) {
    TRenderOptions options;
    std::string message;
    EXPECT_EQ(Parse(args, options, message), TParseResult::Help) << args.size();
  }
  // Except where the word is an option's value.
  TRenderOptions options;
  std::string message;
  // Right after --start, "--help" is taken as the value of --start and refused as not a number, so
  // the result is Error, not Help.
  EXPECT_EQ(Parse({"--start", "--help"}, options, message), TParseResult::Error);
  EXPECT_NE(message.find("not \"--help\""), std::string::npos) << message;
}

}  // namespace
}  // namespace selvane
