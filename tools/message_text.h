// Text from the command line or the file system as it may appear in a
// message of selvane-render: every message is one line, whatever it quotes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace selvane {

// text with each control character written as an escape ("\n", "\x1b"), and
// cut to about maxLength characters with "..." when longer.
inline std::string Printable(std::string_view text, std::size_t maxLength = std::string::npos) {
  std::string shown;
  for (const char c : text) {
    // npos is no limit. Said outright, since without it GCC 12 (mingw-w64)
    // sees an npos-long copy below and warns of it.
    if (maxLength != std::string::npos && shown.size() >= maxLength) {
      shown += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace selvane
