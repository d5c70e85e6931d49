// Fuzz target: a whole panel.  The input is split into wizard.ini, the
// description file cycles.ini, dh.ini, the mask-definition file
// (..\data\masks\cyc.com, and ..\dh\masks\cyc.com for a dh.ini without a
// data root), a reference file and an NC line.  The line is converted in
// full and from the given reference file, the reference file of the panel
// is generated, and the line is converted from the generated file; the
// tables are released between inputs.  Inputs of odd length run with the
// trace file present.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/memory.h"
#include "text/status_codes.h"

using namespace torvix::fuzz;

namespace {
// Converts line from refFile (or in full for null) and checks the result.
void Convert(const char* refFile, const std::string& line) {
  char* result = nullptr;
  int32_t iEntry = 0, lineCount = 0;
  StatusCode status = SetCycleForWizard(refFile, line.c_str(), &result, &iEntry, &lineCount);
  CheckConversion(status, &result, lineCount);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SharedPanel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PanelFolder& panel = SharedPanel();
  std::vector<std::string> parts = WritePanelInput(panel, data, size);
  panel.Remove("run/ref_out.dat");
  SetTraceFile(panel, size % 2 == 1);
  const std::string& line = parts[5];
  long before = torvix::AllocationFailureSeam::LiveBlocks();

  Convert(nullptr, line);
  Convert("..\\run\\ref_in.dat", line);
  CheckNoLibraryBlocksLeft(before);

  StatusCode status = GenRefDatForWizard("..\\run\\ref_out.dat");
  Require(IsGenerationStatus(status), "GenRefDatForWizard returned an unknown status");
  CheckNoLibraryBlocksLeft(before);
  if (std::filesystem::exists(panel.path() + "/run/ref_out.dat")) {
    Convert("..\\run\\ref_out.dat", line);
    // The seed panels' cycle with an empty parameter list, from that file.
    Convert("..\\run\\ref_out.dat", "CYC12()");
  }
  CheckNoLibraryBlocksLeft(before);
  return 0;
}
