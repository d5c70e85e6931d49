// Conversions through the exports, with every result given back the way the
// library asks: MemCycleForWizardFree for 8-bit texts, SysFreeString for
// OLE Automation strings.
#include "library_calls.h"

#include "tool_platform.h"

namespace torvix::tool {

Conversion ConvertLine(const std::string& line, const std::string* refFile, bool wide) {
  Conversion conversion;
  if (wide) {
    const WideText wideLine = AnsiToWide(line);
    TorvixBstr result = nullptr;
    conversion.status =
        VbCycleForWizard(wideLine.c_str(), &result, &conversion.iEntry, &conversion.lineCount);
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

}  // namespace torvix::tool
