// What the toolkit reaches outside the window: the millisecond clock, the
// timer-resolution request and modal message boxes. They are gathered in one
// replaceable set so that handlers and dispatch can be run against fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace selvane::platform {

enum class TMsgDlgType { mtError };
using enum TMsgDlgType;

// One modal message box as the system is asked to show it.
struct TMessageBoxRequest {
  std::string Caption;
  std::string Text;
  TMsgDlgType Type = mtError;
  std::vector<std::string> Buttons;  // labels, left to right
};

struct TSystemServices {
  // The 32-bit millisecond clock; wraps every 2^32 ms.
  std::function<std::uint32_t()> timeGetTime;
  // Asks for a system timer resolution of the given milliseconds; 0 means
  // success, anything else failure.
  std::function<std::uint32_t(std::uint32_t)> timeBeginPeriod;
  // Shows a modal box and blocks until it is dismissed; gives the index of
  // the button pressed, or -1 when the box could not be shown or was closed
  // without a button.
  std::function<int(const TMessageBoxRequest&)> ShowMessageBox;

  // The real system.
  static TSystemServices Default();
};

// The real system's operations, as Default() binds them.

// The monotonic clock in milliseconds since boot, its low 32 bits.
std::uint32_t timeGetTime();
// Linux timers already have a 1 ms resolution: every request of 1 ms or more
// succeeds; a request of 0 ms is refused.
std::uint32_t timeBeginPeriod(std::uint32_t uPeriod);
// A modal box on the display, through SDL; when none can be shown, the
// caption and text go to stderr instead.
int ShowSystemMessageBox(const TMessageBoxRequest& request);

}  // namespace selvane::platform
