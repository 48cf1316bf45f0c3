// Argument parsing for selvane-render: CLI11 for the shape of the command
// line, and strict whole-string number parsing so that "12ms", "+5", " 3" or
// an out-of-range value is an error rather than a silent guess. Every error
// is one line in the program's own words.
#include "tools/render_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>
#include <utility>

#include "tools/message_text.h"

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
         std::to_string(hi) + ", not \"" + Printable(text, 40) + "\"";
}

std::string NeedsValue(const std::string& option) {
  return option + (option == "--png" || option == "--raw" ? " needs a directory name" : " needs a value");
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
      "Exit status: 0 on success; 2 on bad arguments, or when a file or standard output cannot "
      "be written; SIGINT, SIGTERM and SIGHUP end it as they end any program, with no partial "
      "file left.",
      "selvane-render"};
  app.get_formatter()->column_width(24);
  // Every option takes its value as text, however often it is given, so that
  // the checks below, not the parser's own wording, say what is wrong.
  std::vector<std::string> start, at, every, count, png, raw;
  const auto add = [&app](const char* name, std::vector<std::string>& into, const std::string& help,
                          const char* valueName) {
    app.add_option(name, into, help)
        ->option_text(valueName)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  add("--start", start, "Clock reading at show time, 0 to 4294967295 (default 0)", "MS");
  add("--at", at, "Frame readings as offsets in ms from the show reading, comma-separated whole numbers (64-bit)",
      "T1,T2,...");
  add("--every", every, "One frame every MS ms (0 to 4294967295) ...", "MS");
  add("--count", count, "... for N frames (1 to " + std::to_string(MaxFrameCount) + ")", "N");
  add("--png", png,
      "Write DIR/frame-NNNNN.png: the 400x400 client area as the window shows it (more digits past "
      "frame 99999, the same in every name of one render)",
      "DIR");
  add("--raw", raw,
      "Write DIR/frame-NNNNN.raw: the 401x401 work grid, little-endian 32-bit 0x00BBGGRR, row -200 "
      "first",
      "DIR");
  app.allow_extras();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    message = app.help();
    return TParseResult::Help;
  } catch (const CLI::ArgumentMismatch& e) {
    // The only mismatch left is an option last on the line, without its
    // value (any later word is taken as the value); the parser names it first.
    const std::string what = e.what();
    const std::string name = what.substr(0, what.find(':'));
    message = name.rfind("--", 0) == 0 && name.size() < what.size() ? NeedsValue(name)
                                                                     : "cannot read the command line: " + Printable(what, 80);
    return TParseResult::Error;
  } catch (const CLI::ParseError& e) {
    message = "cannot read the command line: " + Printable(e.what(), 80);
    return TParseResult::Error;
  }
  for (auto [name, values] : {std::pair{"--start", &start}, std::pair{"--at", &at}, std::pair{"--every", &every},
                              std::pair{"--count", &count}, std::pair{"--png", &png}, std::pair{"--raw", &raw}}) {
    if (values->size() > 1) {
      message = std::string(name) + " is given more than once";
      return TParseResult::Error;
    }
  }

  // Each value first: "--start --at 0" gives --start the value "--at", and
  // that is the clearest thing to say about it.
  std::int64_t value = 0;
  if (!start.empty()) {
    if (!ParseInRange(start[0], 0, MaxReading, value)) {
      message = RangeError("--start", start[0], 0, MaxReading);
      return TParseResult::Error;
    }
    options.Start = static_cast<std::uint32_t>(value);
  }
  if (!at.empty()) {
    const std::string& list = at[0];
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = list.find(',', from);
      const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      std::int64_t offset = 0;
      if (!ParseWhole(item, offset)) {
        message = "--at takes comma-separated whole numbers (64-bit), and \"" + Printable(item, 40) + "\" is not one";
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
  }
  std::int64_t step = 0, frames = 0;
  if (!every.empty() && !ParseInRange(every[0], 0, MaxReading, step)) {
    message = RangeError("--every", every[0], 0, MaxReading);
    return TParseResult::Error;
  }
  if (!count.empty() && !ParseInRange(count[0], 1, MaxFrameCount, frames)) {
    message = RangeError("--count", count[0], 1, MaxFrameCount);
    return TParseResult::Error;
  }
  for (auto [name, values] : {std::pair{"--png", &png}, std::pair{"--raw", &raw}}) {
    if (!values->empty() && values->front().empty()) {
      message = NeedsValue(name);
      return TParseResult::Error;
    }
  }
  for (const std::string& extra : app.remaining()) {
    if (extra == "--") continue;  // the end of the options, harmless when nothing follows
    message = extra.size() > 1 && extra.front() == '-' ? "unknown option " + Printable(extra, 40)
                                                       : "unexpected argument \"" + Printable(extra, 40) + "\"";
    return TParseResult::Error;
  }

  if (!at.empty() && (!every.empty() || !count.empty())) {
    message = std::string("--at cannot be combined with ") + (every.empty() ? "--count" : "--every");
    return TParseResult::Error;
  }
  if (every.empty() != count.empty()) {
    message = every.empty() ? "--count needs --every" : "--every needs --count";
    return TParseResult::Error;
  }
  if (at.empty() && every.empty()) {
    message = "say which frames to render: --at T1,T2,... or --every MS --count N";
    return TParseResult::Error;
  }
  if (!every.empty()) {
    options.Offsets.reserve(static_cast<std::size_t>(frames));
    for (std::int64_t k = 1; k <= frames; ++k) options.Offsets.push_back(k * step);
  }
  if (!png.empty()) options.PngDir = png[0];
  if (!raw.empty()) options.RawDir = raw[0];
  return TParseResult::Run;
}

}  // namespace selvane
