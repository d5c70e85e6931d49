// The two code-page conversions: UTF-8 and UTF-16 by Boost.Locale's
// header-only UTF conversion, UTF-16 and the 8-bit code page by the
// library's own platform layer, as the tool's wide conversions do.
#include "support/library_text.h"

#include <boost/locale/encoding_utf.hpp>
#include <vector>

#include "platform/platform.h"

namespace torvix::tool {
namespace {

using WideText = std::basic_string<TorvixWideChar>;

// 8-bit text as UTF-16, without a terminator.
WideText LibraryToWide(const std::string& text) {
  // Every byte gives at most one unit; one more for the terminator.
  std::vector<TorvixWideChar> wide(text.size() + 1, 0);
  const int units = platform::AnsiToWide(text.c_str(), wide.data(), static_cast<int>(wide.size()));
  return units > 1 ? WideText(wide.data(), static_cast<std::size_t>(units) - 1) : WideText();
}

// UTF-16 (zero-free) as 8-bit text.
std::string WideToLibrary(const WideText& wide) {
  const int length = platform::WideToAnsiLength(wide.c_str());
  if (length <= 0) return std::string();
  std::vector<char> bytes(static_cast<std::size_t>(length), '\0');
  if (platform::WideToAnsi(wide.c_str(), bytes.data(), length) == 0) return std::string();
  return bytes.data();
}

}  // namespace

std::string LibraryTextToUtf8(const std::string& text) {
  return boost::locale::conv::utf_to_utf<char>(LibraryToWide(text));
}

bool Utf8ToLibraryText(const std::string& utf8, std::string* text) {
  WideText wide;
  try {
    wide = boost::locale::conv::utf_to_utf<TorvixWideChar>(utf8, boost::locale::conv::stop);
  } catch (const boost::locale::conv::conversion_error&) {
    return false;
  }
  // Step: a zero unit would end the text early; a character without a
  // byte in the code page does not survive the way back.
  if (wide.find(TorvixWideChar(0)) != WideText::npos) return false;
  *text = WideToLibrary(wide);
  return LibraryToWide(*text) == wide;
}

}  // namespace torvix::tool
