// Text between the browser and the library: the browser speaks UTF-8, the
// library and the panel's files its 8-bit code page (the system ANSI code
// page on Windows, Windows-1252 on Linux).
#ifndef TORVIX_TOOLS_SERVE_WEB_TEXT_H
#define TORVIX_TOOLS_SERVE_WEB_TEXT_H

#include <nlohmann/json.hpp>
#include <string>

namespace torvix::tool {

// text (8-bit, the library's code page) as UTF-8.
std::string LibraryTextToUtf8(const std::string& text);

// UTF-8 text in the library's code page; false when a character has no
// byte there (or text is no UTF-8), so that no line is converted with a
// character silently replaced.
bool Utf8ToLibraryText(const std::string& utf8, std::string* text);

// A JSON string of library text.
inline nlohmann::json JsonText(const std::string& text) { return LibraryTextToUtf8(text); }

}  // namespace torvix::tool

#endif
