#include <gtest/gtest.h>

#include <vector>

#include "render_options.h"

namespace selvane {
namespace {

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
      {{"--at", "1", "--png", ""}, "--png"},
  };
  for (const Case& c : cases) {
    TRenderOptions options;
    std::string message;
    EXPECT_EQ(Parse(c.Args, options, message), TParseResult::Error) << c.Mentions;
    EXPECT_NE(message.find(c.Mentions), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(RenderOptions, HelpNamesEveryOption) {
  TRenderOptions options;
  std::string message;
  ASSERT_EQ(Parse({"--help"}, options, message), TParseResult::Help);
  for (const char* name : {"--start", "--at", "--every", "--count", "--png", "--raw"})
    EXPECT_NE(message.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace selvane
