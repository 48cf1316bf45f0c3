// The system's message for an error code, as UTF-8.
#include "platform/win32/system_error.h"

#include <string_view>

#include "system/utf16.h"

namespace selvane::platform::win32 {

std::string SystemMessage(DWORD code) {
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address here,
  // which LocalFree gives back.
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  // A length of 0 means the system has no message for the code.
  if (length > 0 && buffer) text = Narrow(std::wstring_view(buffer, length));
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

// Read straight after the failing call, before another system call can change the thread's last
// error.
std::string LastError() { return SystemMessage(GetLastError()); }

}  // namespace selvane::platform::win32
