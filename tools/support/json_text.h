// JSON for the tool's machine-readable reports and the workbench's API:
// nlohmann-json writes every JSON document, and every text of the library
// or of the panel's files goes into it through the one conversion to UTF-8.
#ifndef TORVIX_TOOLS_JSON_TEXT_H
#define TORVIX_TOOLS_JSON_TEXT_H

#include <nlohmann/json.hpp>
#include <string>

#include "support/library_text.h"

namespace torvix::tool {

// A JSON object whose members keep the order they were added in.
using JsonObject = nlohmann::ordered_json;

// A JSON string of library text.
inline nlohmann::json JsonText(const std::string& text) { return LibraryTextToUtf8(text); }

// text (library text) as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace torvix::tool

#endif
