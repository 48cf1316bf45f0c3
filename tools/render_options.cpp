// Argument parsing for selvane-render: one pass over the words that sorts
// them into options and their values, then strict whole-string number parsing
// so that "12ms", "+5", " 3" or an out-of-range value is an error rather than
// a silent guess. Every error is one line in the program's own words.
#include "tools/render_options.h"

#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "tools/message_text.h"

// The project's version, given by the build.
#ifndef SELVANE_VERSION
#error "SELVANE_VERSION must be defined by the build, from the project's version"
#endif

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

std::string RangeError(std::string_view option, const std::string& text, std::int64_t lo, std::int64_t hi) {
  return std::string(option) + " takes a whole number from " + std::to_string(lo) + " to " +
         std::to_string(hi) + ", not \"" + Printable(text, 40) + "\"";
}

constexpr std::int64_t MaxReading = std::numeric_limits<std::uint32_t>::max();

// The options that take a value, in the order their values are checked.
enum TValueOption { Start, At, Every, Count, Png, Raw, Rgb, Lines, ValueOptionCount };
constexpr std::array<std::string_view, ValueOptionCount> ValueOptionNames = {
    "--start", "--at", "--every", "--count", "--png", "--raw", "--rgb", "--lines"};

std::string NeedsValue(TValueOption option) {
  const char* what = option == Png || option == Raw    ? " needs a directory name"
                     : option == Rgb || option == Lines ? " needs a file name, or - for standard output"
                                                        : " needs a value";
  return std::string(ValueOptionNames[option]) + what;
}

// The words of a command line sorted: the values each option was given (all
// of them, so that a repeat can be reported), and the words that are no
// option's. A value-taking option takes the next word whatever it looks like,
// as "--at -5" must: "--start --at 0" gives --start the value "--at", and
// that is the clearest thing to say about it.
struct TWords {
  std::array<std::vector<std::string>, ValueOptionCount> Values;
  std::vector<std::string> Extras;
  bool Help = false;
  bool Version = false;
  int Missing = -1;  // an option that came without its value, or -1
};

TWords SortWords(int argc, const char* const* argv) {
  TWords words;
  bool optionsEnded = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view word = argv[k];
    if (optionsEnded) {
      words.Extras.emplace_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;  // harmless when nothing follows
      continue;
    }
    if (word == "--help" || word == "-h") {
      words.Help = true;
      continue;
    }
    if (word == "--version") {
      words.Version = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    int option = 0;
    while (option < ValueOptionCount && ValueOptionNames[option] != name) ++option;
    if (option == ValueOptionCount) {
      words.Extras.emplace_back(word);
      continue;
    }
    std::vector<std::string>& values = words.Values[option];
    if (equals != std::string_view::npos && equals + 1 < word.size()) {
      values.emplace_back(word.substr(equals + 1));
    } else if (equals == std::string_view::npos && k + 1 < argc) {
      values.emplace_back(argv[++k]);
    } else if (words.Missing < 0) {
      // Last on the line, or "--at=" with nothing after the sign.
      words.Missing = option;
    }
  }
  return words;
}

constexpr const char* Usage =
    "Renders frames of the Selvane animation without a window, exactly as the window would show them.\n"
    "Each frame is made from a reading of the millisecond clock, given as an offset from the reading taken when "
    "the window is shown. One line per frame goes to standard output (see --rgb and --lines):\n"
    "  frame=<k> now=<clock> elapsed=<ms> phase=<phase> runs=<runs painted>\n"
    "Exit status: 0 on success; 2 on bad arguments, or when a file or standard output cannot be written; SIGINT, "
    "SIGTERM and SIGHUP, and SIGPIPE when the reader of standard output stops reading, end it as they end any "
    "program, with no partial file left.\n"
    "Usage: selvane-render [OPTIONS]\n"
    "\n"
    "Options:\n"
    "  -h,--help             Print this help message and exit\n"
    "  --version             Print the version and exit\n"
    "  --start MS            Clock reading at show time, 0 to 4294967295 (default 0)\n"
    "  --at T1,T2,...        Frame readings as offsets in ms from the show reading, comma-separated whole numbers "
    "(64-bit)\n"
    "  --every MS            One frame every MS ms (0 to 4294967295) ...\n"
    "  --count N             ... for N frames (1 to 1000000)\n"
    "  --png DIR             Write DIR/frame-NNNNN.png: the 400x400 client area as the window shows it (more digits "
    "past frame 99999, the same in every name of one render)\n"
    "  --raw DIR             Write DIR/frame-NNNNN.raw: the 401x401 work grid, little-endian 32-bit 0x00BBGGRR, row "
    "-200 first\n"
    "  --rgb FILE|-          Write the 400x400 client area of every frame to FILE (- for standard output) as raw 8-bit "
    "RGB, frame after frame: video for a program that reads it, for example\n"
    "                        selvane-render --every 16 --count 600 --rgb - | ffmpeg -f rawvideo -pixel_format rgb24 "
    "-video_size 400x400 -framerate 60 -i - out.mp4\n"
    "  --lines FILE|-        Write the frame lines to FILE (- for standard output); with --rgb -, the lines go nowhere "
    "unless this names a place\n"
    "\n"
    "Environment: SELVANE_RENDER_THREADS=N encodes the pictures and the video on N threads (0 to 64; 0: on the "
    "render's own thread; default: one for each processor the render may use)\n";

}  // namespace

TParseResult ParseRenderOptions(int argc, const char* const* argv, TRenderOptions& options,
                                std::string& message) {
  const TWords words = SortWords(argc, argv);
  const auto error = [&message](std::string text) {
    message = std::move(text);
    return TParseResult::Error;
  };
  if (words.Help) {
    message = Usage;
    return TParseResult::Help;
  }
  // A word that is no option's is refused even beside --version: a script that
  // asks for the version with a mistaken word should hear of the mistake
  // rather than take the version as an answer to what it meant.
  const auto extraError = [&words]() {
    const std::string& extra = words.Extras.front();
    return extra.size() > 1 && extra.front() == '-' ? "unknown option " + Printable(extra, 40)
                                                    : "unexpected argument \"" + Printable(extra, 40) + "\"";
  };
  if (words.Version) {
    if (!words.Extras.empty()) return error(extraError());
    message = "selvane-render " SELVANE_VERSION "\n";
    return TParseResult::Version;
  }
  if (words.Missing >= 0) return error(NeedsValue(static_cast<TValueOption>(words.Missing)));
  for (int option = 0; option < ValueOptionCount; ++option) {
    if (words.Values[option].size() > 1)
      return error(std::string(ValueOptionNames[option]) + " is given more than once");
  }
  const auto given = [&words](TValueOption option) { return !words.Values[option].empty(); };
  const auto value = [&words](TValueOption option) -> const std::string& { return words.Values[option].front(); };

  // Each value first, then what is left over, then how the options go together.
  std::int64_t number = 0;
  if (given(Start)) {
    if (!ParseInRange(value(Start), 0, MaxReading, number))
      return error(RangeError("--start", value(Start), 0, MaxReading));
    options.Start = static_cast<std::uint32_t>(number);
  }
  if (given(At)) {
    const std::string& list = value(At);
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = list.find(',', from);
      const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      std::int64_t offset = 0;
      if (!ParseWhole(item, offset))
        return error("--at takes comma-separated whole numbers (64-bit), and \"" + Printable(item, 40) +
                     "\" is not one");
      if (static_cast<std::int64_t>(options.Offsets.size()) == MaxFrameCount)
        return error("--at takes at most " + std::to_string(MaxFrameCount) + " frames");
      options.Offsets.push_back(offset);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  std::int64_t step = 0, frames = 0;
  if (given(Every) && !ParseInRange(value(Every), 0, MaxReading, step))
    return error(RangeError("--every", value(Every), 0, MaxReading));
  if (given(Count) && !ParseInRange(value(Count), 1, MaxFrameCount, frames))
    return error(RangeError("--count", value(Count), 1, MaxFrameCount));
  for (const TValueOption path : {Png, Raw, Rgb, Lines}) {
    if (given(path) && value(path).empty()) return error(NeedsValue(path));
  }
  if (!words.Extras.empty()) return error(extraError());

  if (given(At) && (given(Every) || given(Count)))
    return error(std::string("--at cannot be combined with ") + (given(Every) ? "--every" : "--count"));
  if (given(Every) != given(Count)) return error(given(Every) ? "--every needs --count" : "--count needs --every");
  if (!given(At) && !given(Every)) return error("say which frames to render: --at T1,T2,... or --every MS --count N");
  if (given(Rgb) && given(Lines) && value(Rgb) == StandardOutputName && value(Lines) == StandardOutputName)
    return error("--rgb - and --lines - cannot both go to standard output");
  if (given(Every)) {
    options.Offsets.reserve(static_cast<std::size_t>(frames));
    for (std::int64_t k = 1; k <= frames; ++k) options.Offsets.push_back(k * step);
  }
  if (given(Png)) options.PngDir = value(Png);
  if (given(Raw)) options.RawDir = value(Raw);
  if (given(Rgb)) options.RgbPath = value(Rgb);
  if (given(Lines)) options.LinesPath = value(Lines);
  return TParseResult::Run;
}

}  // namespace selvane
