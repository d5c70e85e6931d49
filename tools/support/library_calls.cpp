// Conversions through the exports, with every result given back the way the
// library asks: MemCycleForWizardFree for 8-bit texts, SysFreeString for
// OLE Automation strings.  8-bit text and UTF-16 are converted by the
// library's own code-page functions, so that the tool takes the code page
// the library takes on either system.
#include "support/library_calls.h"

#include <vector>

#include "platform/platform.h"
#include "support/session.h"
#include "support/tool_platform.h"

namespace torvix::tool {
namespace {

using WideText = std::vector<TorvixWideChar>;

// 8-bit text in the library's code page as zero-terminated UTF-16.
WideText AnsiToWide(const std::string& text) {
  // Every byte gives at most one unit; one more for the terminator.
  WideText wide(text.size() + 1, 0);
  const int units = platform::AnsiToWide(text.c_str(), wide.data(), static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<std::size_t>(units) : 1);
  wide.back() = 0;
  return wide;
}

// An OLE Automation string as 8-bit text in the same code page.
std::string WideToAnsi(TorvixBstr text) {
  if (text == nullptr) return std::string();
  // Step: the text ends at its first zero unit, should the string be longer.
  WideText wide;
  const unsigned units = WideStringLength(text);
  for (unsigned i = 0; i < units && text[i] != 0; ++i) wide.push_back(text[i]);
  wide.push_back(0);
  std::vector<char> bytes(static_cast<std::size_t>(platform::WideToAnsiLength(wide.data())) + 1,
                          '\0');
  if (platform::WideToAnsi(wide.data(), bytes.data(), static_cast<int>(bytes.size())) == 0) {
    return std::string();
  }
  return bytes.data();
}

}  // namespace

Conversion ConvertLine(const std::string& line, const std::string* refFile, bool wide) {
  Conversion conversion;
  PrepareLibraryTrace();
  if (wide) {
    const WideText wideLine = AnsiToWide(line);
    TorvixBstr result = nullptr;
    conversion.status =
        VbCycleForWizard(wideLine.data(), &result, &conversion.iEntry, &conversion.lineCount);
    if (conversion.status == TORVIX_STATUS_OK) {
      conversion.block = WideToAnsi(result);
      if (result == nullptr) conversion.status = TORVIX_STATUS_NO_MEMORY;
    }
    if (result != nullptr) FreeWideString(result);
    return conversion;
  }
  char* result = nullptr;
  conversion.status =
      SetCycleForWizard(refFile != nullptr ? refFile->c_str() : nullptr, line.c_str(), &result,
                        &conversion.iEntry, &conversion.lineCount);
  if (conversion.status == TORVIX_STATUS_OK) {
    if (result == nullptr || *result == '\0') {
      conversion.status = TORVIX_STATUS_NO_MEMORY;
    } else {
      conversion.block = result;
    }
  }
  MemCycleForWizardFree(&result);
  return conversion;
}

StatusCode GenerateReference(const std::string& refFile) {
  PrepareLibraryTrace();
  return GenRefDatForWizard(refFile.c_str());
}

}  // namespace torvix::tool
