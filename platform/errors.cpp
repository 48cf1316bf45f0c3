// The text of the standard error report.
#include "errors.h"

namespace selvane::platform {

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  // Bytes compare as unsigned: the last byte of a multi-byte UTF-8
  // character is above the full stop, like the character itself.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

}  // namespace selvane::platform
