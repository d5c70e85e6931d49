// JSON text for the tool's machine-readable reports.
#ifndef TORVIX_TOOLS_JSON_TEXT_H
#define TORVIX_TOOLS_JSON_TEXT_H

#include <string>

namespace torvix::tool {

// text as a JSON string, quotes included; bytes that form no UTF-8 are
// written as \u00XX.
std::string JsonString(const std::string& text);

}  // namespace torvix::tool

#endif
