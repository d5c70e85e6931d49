// The tool's calls into the library, through its five exports only.  Each
// converting call first sets where the library traces (PrepareLibraryTrace).
#ifndef TORVIX_TOOLS_LIBRARY_CALLS_H
#define TORVIX_TOOLS_LIBRARY_CALLS_H

#include <cstdint>
#include <string>

#include "torvix.h"

namespace torvix::tool {

struct Conversion {
  StatusCode status = TORVIX_STATUS_OK;
  std::string block;  // the cycle-support block when status is 0
  int32_t iEntry = 0;
  int32_t lineCount = 0;
};

// Converts one line with SetCycleForWizard (from refFile when it is not
// null) or, when wide is set, with VbCycleForWizard.  A success without a
// text is reported as TORVIX_STATUS_NO_MEMORY, the way the wide export reports it.
Conversion ConvertLine(const std::string& line, const std::string* refFile, bool wide);

// Writes the reference file refFile with GenRefDatForWizard; its status.
StatusCode GenerateReference(const std::string& refFile);

}  // namespace torvix::tool

#endif
