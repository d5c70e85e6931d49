// Text between the tool's readers and the library: the library and the
// panel's files speak its 8-bit code page (the system ANSI code page on
// Windows, Windows-1252 on Linux), a browser and every JSON the tool writes
// UTF-8.  This is the one conversion between them.
#ifndef TORVIX_TOOLS_SUPPORT_LIBRARY_TEXT_H
#define TORVIX_TOOLS_SUPPORT_LIBRARY_TEXT_H

#include <string>

namespace torvix::tool {

// text (8-bit, the library's code page) as UTF-8.
std::string LibraryTextToUtf8(const std::string& text);

// UTF-8 text in the library's code page; false when a character has no
// byte there (or text is no UTF-8), so that no line is converted with a
// character silently replaced.
bool Utf8ToLibraryText(const std::string& utf8, std::string* text);

}  // namespace torvix::tool

#endif
