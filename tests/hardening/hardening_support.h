// Shared pieces of the hardening tests: the small panel they convert
// against, the outcome of one exported call as plain values, and the
// expected block texts.
#ifndef TORVIX_TESTS_HARDENING_HARDENING_SUPPORT_H
#define TORVIX_TESTS_HARDENING_HARDENING_SUPPORT_H

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>

#include "support/test_support.h"
#include "text/status_codes.h"

namespace torvix::testing {

// The panel's files, as the tests write them (LF line ends).
struct PanelFiles {
  std::string userWizard;  // ..\user\wizard.ini: more.ini, cycles.ini
  std::string oemWizard;   // ..\oem\wizard.ini: cycles.ini again
  std::string userCycles;  // ..\user\cycles.ini: CYC12, POCKET3
  std::string oemCycles;   // ..\oem\cycles.ini: CYC12 (hidden by the user copy)
  std::string oemMore;     // ..\oem\more.ini: DRILL1 (its mask file is missing)
  std::string userDh;      // ..\user\dh.ini: data root ..\data
  std::string mask;        // ..\data\masks\cyc.com
  // Further files, by path relative to the fixture folder.
  std::map<std::string, std::string> extra;
};
PanelFiles StandardPanelFiles();
// The standard panel with a third description file of 400 sections named
// tag0, tag1, ... that describe no cycle: their records make a reference
// file long enough for two runs at once to overlap.
PanelFiles BulkPanel(const std::string& tag);

// Two panels made by BulkPanel that write one reference file in a folder
// of its own, and the complete file each of them writes alone.  The working
// directory is the second panel's run folder.
struct RacingPanels {
  RacingPanels();
  // Checks that the reference file is the complete file of one panel and
  // that nothing stands beside it.
  void ExpectOneCompleteFile() const;

  TempDir shared;
  std::string reference;  // shared/ref.dat
  PanelFixture first;
  PanelFixture second;
  std::string firstFile;
  std::string secondFile;
};

// Writes the files into the fixture; lineEnd replaces every "\n" of them,
// and with finalLineEnd false each file loses the line end at its end.
void WritePanel(PanelFixture& panel, const PanelFiles& files, const std::string& lineEnd = "\n",
                bool finalLineEnd = true);
// text with every "\n" replaced by lineEnd (and the last one dropped when
// finalLineEnd is false).
std::string WithLineEnd(const std::string& text, const std::string& lineEnd,
                        bool finalLineEnd = true);
// Creates the trace file below the data root ..\data, which switches the
// trace log on for the next exported call.
void CreateTraceFile(PanelFixture& panel);

// Line converted by the tests and the block it gives, in full and from the
// reference file alike.
extern const char* const kLine;
extern const char* const kLineBlock;
// The reference file that GenRefDatForWizard writes for the panel.
extern const char* const kReferenceFile;
// Path of the reference file as the library gets it.
extern const char* const kReferencePath;

// (Outcome and Convert, what one SetCycleForWizard call gave back, come
// from the shared test support.)
// VbCycleForWizard with the 8-bit line widened byte by byte (Windows-1252
// for the bytes used here); the text is the wide result narrowed again.
Outcome VbCycle(const std::string& line);
// GenRefDatForWizard on kReferencePath after writing `previous` there; the
// text is the file's content afterwards.
Outcome GenerateReference(PanelFixture& panel, const std::string& previous);

// The expected outcome of a successful conversion.
Outcome Converted(const std::string& block, int32_t iEntry, int32_t lineCount);

// One row of the limit and hostile-file tables: the standard panel changed
// by edit, one conversion of line (in full or from the reference file), and
// what it must give.
struct ConversionCase {
  const char* name;
  std::function<void(PanelFiles&)> edit;  // may be empty
  std::string line;
  bool fromReference = false;
  std::string reference;  // content of ..\run\ref.dat for fromReference
  StatusCode status = STATUS_OK;
  std::string fragment;  // must stand in the block ("" = no check)
  size_t length = 0;     // length of the block (0 = no check)
  int64_t iEntry = kAnyEntry;
  std::string lineEnd = "\n";
  bool finalLineEnd = true;

  static constexpr int64_t kAnyEntry = std::numeric_limits<int64_t>::min();
};
// A row converted in full, and one converted from the reference file
// `reference` (with the standard panel).
ConversionCase Full(const char* name, std::function<void(PanelFiles&)> edit, std::string line,
                    StatusCode status, std::string fragment = "", size_t length = 0);
ConversionCase FromReference(const char* name, std::string reference, std::string line,
                             StatusCode status, std::string fragment = "", size_t length = 0,
                             int64_t iEntry = ConversionCase::kAnyEntry);
// Runs the row in a fresh panel and checks it; a failed conversion must
// hand out no text.
void ExpectConversion(const ConversionCase& row);

// The standard description file with one key line of section CYC12
// replaced (the key as written there, e.g. "Anzp=4").
std::string ReplaceLine(const std::string& text, const std::string& line,
                        const std::string& replacement);

}  // namespace torvix::testing

#endif
