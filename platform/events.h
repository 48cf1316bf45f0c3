// The shapes of the toolkit's events.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace selvane::platform {

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// Key is a 16-bit virtual-key code; a handler may change it.
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;

}  // namespace selvane::platform
