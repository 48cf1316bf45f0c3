// The texts of the standard error report.
#include "platform/errors.h"

namespace selvane::platform {

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  // Bytes compare as unsigned: the last byte of a multi-byte UTF-8
  // character is above the full stop, like the character itself.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string HeldReportsText(std::span<const TReportCount> reports, long long others, std::string_view lineBreak) {
  std::string text;
  auto line = [&](std::string_view part) {
    if (!text.empty()) text += lineBreak;
    text += part;
  };
  for (const TReportCount& report : reports) {
    line(report.Text);
    if (report.Count > 1) line("（前のメッセージ以降に " + std::to_string(report.Count) + " 回発生しました）");
  }
  if (others > 0) line("（ほかに " + std::to_string(others) + " 件のエラーが発生しました）");
  return text;
}

}  // namespace selvane::platform
