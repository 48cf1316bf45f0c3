// The system's own words for why a call failed, for the backend's errors.
#pragma once

#include <string>

#include "system/windows_api.h"

namespace selvane::platform::win32 {

// The text of the system's message for an error code, in the system's
// language, as UTF-8 without the line end it comes with; "error N" where the
// system has none.
std::string SystemMessage(DWORD code);

// The system's message for the calling thread's last error.
std::string LastError();

}  // namespace selvane::platform::win32
