// Argument parsing for selvane-render: CLI11 for the shape of the command
// line, and strict whole-string number parsing so that "12ms", "+5", " 3" or
// an out-of-range value is an error rather than a silent guess.
#include "render_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>
#include <utility>

namespace selvane {

namespace {

template <class Int>
bool ParseWhole(const std::string& text, Int& value) {
  if (text.empty() || text.front() == '+') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool ParseInRange(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& value) {
  return ParseWhole(text, value) && value >= lo && value <= hi;
}

std::string RangeError(const char* option, const std::string& text, std::int64_t lo, std::int64_t hi) {
  return std::string(option) + " takes a whole number from " + std::to_string(lo) + " to " +
         std::to_string(hi) + ", not \"" + text + "\"";
}

constexpr std::int64_t MaxReading = std::numeric_limits<std::uint32_t>::max();

}  // namespace

TParseResult ParseRenderOptions(int argc, const char* const* argv, TRenderOptions& options,
                                std::string& message) {
  CLI::App app{
      "Renders frames of the Selvane animation without a window, exactly as the window would "
      "show them.\n"
      "Each frame is made from a reading of the millisecond clock, given as an offset from the "
      "reading taken when the window is shown. One line per frame goes to standard output:\n"
      "  frame=<k> now=<clock> elapsed=<ms> phase=<phase> runs=<runs painted>\n"
      "Exit status: 0 on success, 2 on bad arguments or an output directory that cannot be "
      "written.",
      "selvane-render"};
  app.get_formatter()->column_width(24);
  std::string start, at, every, count;
  app.add_option("--start", start, "Clock reading at show time, 0 to 4294967295 (default 0)")
      ->option_text("MS");
  auto* atOpt = app.add_option("--at", at,
                               "Frame readings as offsets in ms from the show reading, "
                               "comma-separated whole numbers (64-bit)")
                    ->option_text("T1,T2,...");
  auto* everyOpt = app.add_option("--every", every, "One frame every MS ms (0 to 4294967295) ...")
                       ->option_text("MS");
  auto* countOpt = app.add_option("--count", count,
                                  "... for N frames (1 to " + std::to_string(MaxFrameCount) + ")")
                       ->option_text("N");
  app.add_option("--png", options.PngDir,
                 "Write DIR/frame-NNNNN.png: the 400x400 client area as the window shows it")
      ->option_text("DIR");
  app.add_option("--raw", options.RawDir,
                 "Write DIR/frame-NNNNN.raw: the 401x401 work grid, little-endian 32-bit "
                 "0x00BBGGRR, row -200 first")
      ->option_text("DIR");
  atOpt->excludes(everyOpt)->excludes(countOpt);
  everyOpt->needs(countOpt);
  countOpt->needs(everyOpt);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    message = app.help();
    return TParseResult::Help;
  } catch (const CLI::ParseError& e) {
    message = e.what();
    return TParseResult::Error;
  }

  std::int64_t value = 0;
  if (!start.empty() || app.count("--start")) {
    if (!ParseInRange(start, 0, MaxReading, value)) {
      message = RangeError("--start", start, 0, MaxReading);
      return TParseResult::Error;
    }
    options.Start = static_cast<std::uint32_t>(value);
  }
  if (app.count("--at")) {
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = at.find(',', from);
      const std::string item = at.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      std::int64_t offset = 0;
      if (!ParseWhole(item, offset)) {
        message = "--at takes comma-separated whole numbers (64-bit), and \"" + item + "\" is not one";
        return TParseResult::Error;
      }
      if (static_cast<std::int64_t>(options.Offsets.size()) == MaxFrameCount) {
        message = "--at takes at most " + std::to_string(MaxFrameCount) + " frames";
        return TParseResult::Error;
      }
      options.Offsets.push_back(offset);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  } else if (app.count("--every")) {
    std::int64_t step = 0, frames = 0;
    if (!ParseInRange(every, 0, MaxReading, step)) {
      message = RangeError("--every", every, 0, MaxReading);
      return TParseResult::Error;
    }
    if (!ParseInRange(count, 1, MaxFrameCount, frames)) {
      message = RangeError("--count", count, 1, MaxFrameCount);
      return TParseResult::Error;
    }
    options.Offsets.reserve(static_cast<std::size_t>(frames));
    for (std::int64_t k = 1; k <= frames; ++k) options.Offsets.push_back(k * step);
  } else {
    message = "say which frames to render: --at T1,T2,... or --every MS --count N";
    return TParseResult::Error;
  }
  for (auto [name, dir] : {std::pair{"--png", &options.PngDir}, std::pair{"--raw", &options.RawDir}}) {
    if (app.count(name) && dir->empty()) {
      message = std::string(name) + " needs a directory name";
      return TParseResult::Error;
    }
  }
  return TParseResult::Run;
}

}  // namespace selvane
