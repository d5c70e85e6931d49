// Fuzz target: the product against the reference model (tests/model/),
// whose operations are the plain readings of the rules that the product
// implements faster.  The input is a whole panel, split as for fuzz_panel
// (wizard.ini, cycles.ini, dh.ini, the mask-definition file, a reference
// file and an NC line).  The same run - the line converted twice in full
// (the second time on the kept tables), from the given reference file, the
// reference file generated, and the line converted from it - is made by
// the product and by the model; statuses, blocks, iEntry, line counts, the
// generated files and the trace must agree byte for byte.  Inputs of odd
// length run with the trace file present.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/model.h"
#include "text/memory.h"
#include "text/status_codes.h"

using namespace torvix::fuzz;
using torvix::model::Library;

namespace {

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

// Returns the outcome of converting line from refFile (in full for null);
// the product's is checked as every target does.
Outcome Convert(const Library& library, const char* refFile, const std::string& line) {
  char* result = nullptr;
  int32_t iEntry = -1, lineCount = 0;
  StatusCode status =
      library.SetCycleForWizard(refFile, line.c_str(), &result, &iEntry, &lineCount);
  Outcome outcome{status, result != nullptr ? std::string(result) : std::string(), iEntry,
                  lineCount};
  if (&library == &torvix::model::kProduct)
    CheckConversion(status, &result, lineCount);
  else
    library.MemCycleForWizardFree(&result);
  return outcome;
}

// Everything one run gave back: the conversions, the generation's status,
// the generated file and the trace files.
struct Run {
  std::vector<Outcome> conversions;
  StatusCode generation = 0;
  bool written = false;
  std::string reference;
  std::string traces;
};

// Returns the run of the panel by the product or the model, with the
// trace file present or not.
Run RunPanel(const Library& library, bool traced, const std::string& line, long before) {
  library.FixTraceClock(1);
  SetTraceFile(SharedPanel(), traced);
  SharedPanel().Remove("run/ref_out.dat");
  Run run;
  run.conversions.push_back(Convert(library, nullptr, line));
  run.conversions.push_back(Convert(library, nullptr, line));
  run.conversions.push_back(Convert(library, "..\\run\\ref_in.dat", line));
  run.generation = library.GenRefDatForWizard("..\\run\\ref_out.dat");
  Require(IsGenerationStatus(run.generation), "GenRefDatForWizard returned an unknown status");
  run.written = std::filesystem::exists(SharedPanel().path() + "/run/ref_out.dat");
  if (run.written) {
    run.reference = SharedPanel().Read("run/ref_out.dat");
    run.conversions.push_back(Convert(library, "..\\run\\ref_out.dat", line));
  }
  library.CleanupAllDllMemory();
  if (&library == &torvix::model::kProduct) CheckNoLibraryBlocksLeft(before);
  run.traces = SharedPanel().Read("data/clip.clp/ums_err.com") + "\n@@\n" +
               SharedPanel().Read("dh/clip.clp/ums_err.com");
  library.FixTraceClock(0);
  return run;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SharedPanel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = WritePanelInput(SharedPanel(), data, size);
  const std::string& line = parts[5];
  long before = torvix::AllocationFailureSeam::LiveBlocks();

  Run fast = RunPanel(torvix::model::kProduct, size % 2 == 1, line, before);
  Run plain = RunPanel(torvix::model::kModel, size % 2 == 1, line, before);

  Require(fast.conversions.size() == plain.conversions.size(),
          "the product and the model differ in whether a reference file was written");
  for (size_t i = 0; i < fast.conversions.size(); ++i)
    Require(fast.conversions[i] == plain.conversions[i],
            "the product and the model differ in the outcome of a conversion");
  Require(fast.generation == plain.generation,
          "the product and the model differ in the status of GenRefDatForWizard");
  Require(fast.written == plain.written && fast.reference == plain.reference,
          "the product and the model differ in the generated reference file");
  Require(fast.traces == plain.traces, "the product and the model differ in the trace");
  return 0;
}
