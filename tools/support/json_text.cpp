// JSON text for the tool's machine-readable reports.
#include "support/json_text.h"

#include <cstdio>

#include "panel/findings.h"

namespace torvix::tool {

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t sequence = c >= 0x80 ? Utf8SequenceAt(text, i) : 0;
    if (sequence > 0) {
      json += text.substr(i, sequence);
      i += sequence - 1;
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

}  // namespace torvix::tool
