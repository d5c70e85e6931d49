// Fuzz target: one NC program line through the exports, on the fixed
// fixture panel: SetCycleForWizard without and with the reference file,
// then VbCycleForWizard with the line widened byte by byte.  Inputs of odd
// length run with the trace file present (which also enables the fallback
// from the reference file to the full conversion), even ones without.
// For a line of 7-bit bytes the wide conversion must give exactly what the
// 8-bit full conversion gave: same status, block, iEntry and line count.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/memory.h"
#include "text/status_codes.h"

using namespace torvix::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteFixturePanel(SharedPanel());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  SetTraceFile(SharedPanel(), size % 2 == 1);
  long before = torvix::AllocationFailureSeam::LiveBlocks();

  // Without the reference file: the tables stay filled for the next call.
  char* result = nullptr;
  int32_t iEntry = 0, lineCount = 0;
  StatusCode status = SetCycleForWizard(nullptr, line.c_str(), &result, &iEntry, &lineCount);
  const StatusCode fullStatus = status;
  const std::string fullBlock = result != nullptr ? std::string(result) : std::string();
  const int32_t fullEntry = iEntry, fullLines = lineCount;
  CheckConversion(status, &result, lineCount);
  // A second conversion reuses the tables and must give the same status.
  lineCount = 0;
  StatusCode again = SetCycleForWizard(nullptr, line.c_str(), &result, &iEntry, &lineCount);
  Require(again == status, "a repeated conversion on the kept tables changed its status");
  CheckConversion(again, &result, lineCount);

  // From the reference file.
  lineCount = 0;
  status = SetCycleForWizard("..\\run\\ref.dat", line.c_str(), &result, &iEntry, &lineCount);
  CheckConversion(status, &result, lineCount);
  CheckNoLibraryBlocksLeft(before);

  // The wide export, with every byte taken as one UTF-16 unit.
  std::vector<TorvixWideChar> wide(line.begin(), line.end());
  for (auto& unit : wide) unit = static_cast<unsigned char>(unit);
  wide.push_back(0);
  TorvixBstr text = nullptr;
  iEntry = 0;
  lineCount = 0;
  status = VbCycleForWizard(wide.data(), &text, &iEntry, &lineCount);
  Require(IsConversionStatus(status), "VbCycleForWizard returned an unknown status");
  Require(status == STATUS_OK || text == nullptr, "a failed wide conversion handed out a text");
  Require(status != STATUS_OK || text != nullptr, "a successful wide conversion gave no text");
  // The text the library sees is the line up to its first NUL byte.
  const char* seen = line.c_str();
  bool sevenBit = std::all_of(seen, seen + std::strlen(seen),
                              [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (sevenBit) {
    std::string narrowed;
    for (TorvixBstr p = text; p != nullptr && *p != 0; ++p) narrowed += static_cast<char>(*p);
    Require(status == fullStatus && narrowed == fullBlock,
            "the wide and the 8-bit conversion of a 7-bit line differ");
    Require(status != STATUS_OK || (iEntry == fullEntry && lineCount == fullLines),
            "the wide and the 8-bit conversion of a 7-bit line differ in iEntry or line count");
  }
  SysFreeString(text);
  CheckNoLibraryBlocksLeft(before);
  return 0;
}
