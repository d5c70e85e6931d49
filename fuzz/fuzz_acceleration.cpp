// Fuzz target: the accelerations against the plain scans they replace.  The
// input is a whole panel, split as for fuzz_panel (wizard.ini, cycles.ini,
// dh.ini, the mask-definition file, a reference file and an NC line).  The
// same run - the line converted twice in full (the second time on the kept
// tables), from the given reference file, the reference file generated,
// and the line converted from it - is made once with every acceleration on
// and once with every one off; statuses, blocks, iEntry, line counts and
// the generated files must agree byte for byte.  Inputs of odd length run
// with the trace file present.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/acceleration.h"
#include "text/memory.h"
#include "text/status_codes.h"

using namespace torvix::fuzz;

namespace {
PanelFolder* panel = nullptr;

// What one conversion gave back.
struct Outcome {
  StatusCode status;
  std::string text;
  int32_t iEntry;
  int32_t lineCount;
  bool operator==(const Outcome& other) const {
    return status == other.status && text == other.text && iEntry == other.iEntry &&
           lineCount == other.lineCount;
  }
};

// Returns the outcome of converting line from refFile (in full for null),
// after checking it as every target does.
Outcome Convert(const char* refFile, const std::string& line) {
  char* result = nullptr;
  int32_t iEntry = -1, lineCount = 0;
  StatusCode status = SetCycleForWizard(refFile, line.c_str(), &result, &iEntry, &lineCount);
  Outcome outcome{status, result != nullptr ? std::string(result) : std::string(), iEntry,
                  lineCount};
  CheckConversion(status, &result, lineCount);
  return outcome;
}

// Returns the content of a file of the panel ("" when there is none).
std::string Content(const std::string& relative) {
  std::ifstream in(panel->path() + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything one run gave back: the conversions, the generation's status
// and the generated file.
struct Run {
  std::vector<Outcome> conversions;
  StatusCode generation = 0;
  bool written = false;
  std::string reference;
};

// Returns the run of the panel with every acceleration on or off.
Run RunPanel(bool accelerated, const std::string& line, long before) {
  torvix::SetAllAccelerations(accelerated);
  panel->Remove("run/ref_out.dat");
  Run run;
  run.conversions.push_back(Convert(nullptr, line));
  run.conversions.push_back(Convert(nullptr, line));
  run.conversions.push_back(Convert("..\\run\\ref_in.dat", line));
  run.generation = GenRefDatForWizard("..\\run\\ref_out.dat");
  Require(IsGenerationStatus(run.generation), "GenRefDatForWizard returned an unknown status");
  run.written = std::filesystem::exists(panel->path() + "/run/ref_out.dat");
  if (run.written) {
    run.reference = Content("run/ref_out.dat");
    run.conversions.push_back(Convert("..\\run\\ref_out.dat", line));
  }
  CheckNoLibraryBlocksLeft(before);
  return run;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  panel = new PanelFolder();
  // The folder goes when the fuzzer ends normally (max_total_time).
  std::atexit([] { delete panel; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = WritePanelInput(*panel, data, size);
  SetTraceFile(*panel, size % 2 == 1);
  const std::string& line = parts[5];
  long before = torvix::AllocationFailureSeam::LiveBlocks();

  Run fast = RunPanel(true, line, before);
  Run plain = RunPanel(false, line, before);
  torvix::SetAllAccelerations(true);

  Require(fast.conversions.size() == plain.conversions.size(),
          "the accelerations changed whether a reference file was written");
  for (size_t i = 0; i < fast.conversions.size(); ++i)
    Require(fast.conversions[i] == plain.conversions[i],
            "the accelerations changed the outcome of a conversion");
  Require(fast.generation == plain.generation,
          "the accelerations changed the status of GenRefDatForWizard");
  Require(fast.written == plain.written && fast.reference == plain.reference,
          "the accelerations changed the generated reference file");
  return 0;
}
