// The texts of the standard error report.
#include "platform/errors.h"

#include <cstdio>

namespace selvane::platform {

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  // Bytes compare as unsigned: the last byte of a multi-byte UTF-8
  // character is above the full stop, like the character itself.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string HeldReportsText(std::span<const TReportCount> reports, long long others) {
  std::string text;
  auto line = [&](std::string_view part) {
    if (!text.empty()) text += '\n';
    text += part;
  };
  for (const TReportCount& report : reports) {
    line(report.Text);
    if (report.Count > 1) line("（前のメッセージ以降に " + std::to_string(report.Count) + " 回発生しました）");
  }
  if (others > 0) line("（ほかに " + std::to_string(others) + " 件のエラーが発生しました）");
  return text;
}

void WriteReportLine(std::string_view caption, std::string_view text) {
  std::string line(caption);
  line += ": ";
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') continue;
    line += text[k] == '\n' || text[k] == '\r' ? ' ' : text[k];
  }
  line += '\n';
  // In one write, so that nothing another process writes comes in between.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace selvane::platform
