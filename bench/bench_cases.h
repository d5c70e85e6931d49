// The measured operations of the benchmarks and their floors, shared by
// the Google Benchmark suite (Linux) and the timing harness that runs the
// release DLL under wine: the panel shapes, one run of each operation or
// floor, and the report of the ratios against the targets.
#ifndef TORVIX_BENCH_BENCH_CASES_H
#define TORVIX_BENCH_BENCH_CASES_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "panel_generator.h"
#include "torvix.h"

namespace torvix::bench {

// The exports a measured run calls: those of the library the program links
// (LinkedLibrary, bench_linked.cpp) or of a library loaded at run time
// (library_loader.h), so that one program can time two libraries side by
// side.
struct Library {
  StatusCode(TORVIX_CALL* vbCycle)(const TorvixWideChar* line, TorvixBstr* result, int32_t* iEntry,
                                   int32_t* lineCount);
  StatusCode(TORVIX_CALL* setCycle)(const char* refFile, const char* line, char** result,
                                    int32_t* iEntry, int32_t* lineCount);
  StatusCode(TORVIX_CALL* freeCycle)(char** result);
  StatusCode(TORVIX_CALL* genRef)(const char* refFile);
  // Releases a result of vbCycle (the system's SysFreeString on Windows,
  // the library's own on Linux).
  void (*freeString)(TorvixBstr text);
};

// The library of the program's own link.
const Library& LinkedLibrary();

// Makes the operations call library, which must outlive its use; a
// program calls it before any other function here.
void UseLibrary(const Library& library);

// One synthetic panel of the suite.
// What a shape measures.
enum class Measured {
  kAll,          // every operation
  kConversions,  // the warm and cold conversions
  kLayout,       // the warm conversions and the generation (mask-file layouts)
};

struct Shape {
  const char* name;
  PanelShape panel;
  Measured measured;
};

// The shapes, smallest first.
const std::vector<Shape>& Shapes();

// What is measured, each operation followed by its floor.
enum class Operation {
  kWarmFirst,  // SetCycleForWizard without a reference file, tables kept
  kWarmLast,
  kWarmFirstFloor,  // dh.ini and the cycle's mask file
  kWarmLastFloor,
  kWarmCallFloor,   // what every call reads besides: dh.ini, the trace file's
                    // look-up, and the last cycle's mask file
  kCold,            // VbCycleForWizard (tables emptied by it), last cycle
  kColdFloor,       // every configuration file the conversion tries, once
  kReferenceFirst,  // SetCycleForWizard with the reference file
  kReferenceLast,
  kReferenceFloor,  // the reference file
  kGenRef,          // GenRefDatForWizard
  kGenRefFloor,     // every configuration file once, and writing the reference file
  kWizardFloor,     // user/wizard.ini alone
};

// Returns the name of an operation as the reports show it.
const char* OperationName(Operation operation);

// Returns the operations measured on a shape.
std::vector<Operation> OperationsOf(const Shape& shape);

// Generates the panel of the shape below the temporary folder (once per
// process) and writes its reference file with the library in use.
void PreparePanel(const Shape& shape);

// Runs the operation once on the prepared panel of the shape (entering its
// working folder); false when the library call failed.
bool RunOnce(const Shape& shape, Operation operation);

// Returns the size in bytes of the configuration files of a prepared panel.
long long ConfigurationBytes(const Shape& shape);

// Returns the working folder and the scratch reference file of a prepared
// panel (for measuring the peak memory of a generation in a fresh process).
std::string WorkingFolder(const Shape& shape);
std::string ScratchReferenceFile(const Shape& shape);

// Prints the table of every operation against its floor and the verdict of
// every target; times holds the mean time in microseconds of each
// "operation/shape".
void PrintReport(const std::map<std::string, double>& times, std::FILE* out);

}  // namespace torvix::bench

#endif
