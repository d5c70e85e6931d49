// Fuzz target: one NC program line through the exports, on the fixed
// fixture panel: SetCycleForWizard without and with the reference file,
// then VbCycleForWizard with the line widened byte by byte.  Inputs of odd
// length run with the trace file present (which also enables the fallback
// from the reference file to the full conversion), even ones without.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/memory.h"
#include "torvix.h"

using namespace torvix::fuzz;

namespace {
PanelFolder* panel = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  panel = new PanelFolder();
  // The folder goes when the fuzzer ends normally (max_total_time).
  std::atexit([] { delete panel; });
  WriteFixturePanel(*panel);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  SetTraceFile(*panel, size % 2 == 1);
  long before = torvix::AllocationFailureSeam::LiveBlocks();

  // Without the reference file: the tables stay filled for the next call.
  char* result = nullptr;
  int32_t iEntry = 0, lineCount = 0;
  StatusCode status = SetCycleForWizard(nullptr, line.c_str(), &result, &iEntry, &lineCount);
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
  lineCount = 0;
  status = VbCycleForWizard(wide.data(), &text, &iEntry, &lineCount);
  Require(IsConversionStatus(status), "VbCycleForWizard returned an unknown status");
  Require(status == STATUS_OK || text == nullptr, "a failed wide conversion handed out a text");
  Require(status != STATUS_OK || text != nullptr, "a successful wide conversion gave no text");
  SysFreeString(text);
  CheckNoLibraryBlocksLeft(before);
  return 0;
}
