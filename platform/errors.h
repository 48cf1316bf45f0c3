// The toolkit's errors. Every error a handler raises ends that handler and is
// caught where the toolkit dispatched the event; its message (UTF-8) goes to
// the application's standard error report.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace selvane::platform {

class EToolkitError : public std::runtime_error {
 public:
  explicit EToolkitError(const std::string& message) : std::runtime_error(message) {}
};

// The system could not give the toolkit a resource it needs: a timer, or a
// surface to draw on.
class EOutOfResources : public EToolkitError {
 public:
  using EToolkitError::EToolkitError;
};

// No window can be opened: no display, or the display refused the window.
class EDisplayUnavailable : public EToolkitError {
 public:
  using EToolkitError::EToolkitError;
};

// The window system has no window of the kind asked for at all (a window
// given to a screen saver, on Wayland): the request itself is wrong here, as
// a wrong argument is, and no display would serve it better.
class EWindowKindUnavailable : public EToolkitError {
 public:
  using EToolkitError::EToolkitError;
};

// The window the program was given to draw on went away before the program
// could take it: its owner is done with it, as when it goes while the
// program draws, and the program ends quietly with status 0.
class EGivenWindowGone : public EToolkitError {
 public:
  EGivenWindowGone() : EToolkitError("the window given is gone") {}
};

// The message of the timer error, shown to the user as it stands.
inline constexpr std::string_view TimerUnavailableMessage = "タイマーを取得できません";
// The message of an error that carries none of its own.
inline constexpr std::string_view UnknownErrorMessage = "不明なエラーが発生しました";

// The exit code of a program whose connection to the display was lost while
// it ran: the window system cannot be talked to any more, so the program
// ends at once, after one line on standard error.
inline constexpr int DisplayLostExitCode = 3;

// The text of the standard error report for an error's message: a full stop
// is appended unless the message already ends in a character that sorts at
// or before the full stop (an empty message stays empty).
std::string ErrorReportText(std::string_view message);

// An error report's text and how often it came.
struct TReportCount {
  std::string Text;
  long long Count = 0;
};

// The text that shows reports held while another box was up: each text, and
// for one that came more than once how often; then how many more came whose
// texts were not kept, a line each.
std::string HeldReportsText(std::span<const TReportCount> reports, long long others);

// Writes a report that no box shows (none can be, or the program ends
// before it could be) to standard error as one line: "caption: text", each
// line break of the text made a space.
void WriteReportLine(std::string_view caption, std::string_view text);

}  // namespace selvane::platform
