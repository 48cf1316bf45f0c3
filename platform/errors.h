// The toolkit's errors. Every error a handler raises ends that handler and is
// caught where the toolkit dispatched the event; its message (UTF-8) goes to
// the application's standard error report.
#pragma once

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

// The message of the timer error, shown to the user as it stands.
inline constexpr std::string_view TimerUnavailableMessage = "タイマーを取得できません";

// The text of the standard error report for an error's message: a full stop
// is appended unless the message already ends in a character that sorts at
// or before the full stop (an empty message stays empty).
std::string ErrorReportText(std::string_view message);

}  // namespace selvane::platform
