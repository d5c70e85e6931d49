// The outcome of torvix check and its two forms: a table for people, JSON
// for CI.
#ifndef TORVIX_TOOLS_CHECK_REPORT_H
#define TORVIX_TOOLS_CHECK_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "check_findings.h"
#include "torvix.h"

namespace torvix::tool {

// One conversion of a cycle.
struct ConversionCheck {
  bool run = false;  // false: not converted (a cycle without parameters has no value call)
  std::string line;
  StatusCode status = TORVIX_STATUS_OK;
  std::string block;
  std::string fix;                     // empty for a conversion that succeeded
  std::vector<std::string> diagnosis;  // the library's trace lines about a failure
};

// One cycle: NAME() and NAME(1,2,...), and where its description and mask
// are.
struct CycleCheck {
  std::string name;
  ConversionCheck empty;
  ConversionCheck values;
  StatusCode status = TORVIX_STATUS_OK;  // the first failed conversion's status, else 0
  std::string descriptionFile;           // "-" when no listed file describes the cycle
  int sectionLine = 0;
  std::string maskFile;  // "-" when the description names none
  int maskLine = 0;      // the marker line the library takes, 0 when none
  std::string fix;       // what to fix first, empty when the cycle converts
  std::vector<Finding> warnings;
};

struct CheckResult {
  std::vector<std::string> wizardFiles;  // the wizard.ini files read
  std::string dataRoot;                  // where the data root comes from, in words
  std::vector<CycleCheck> cycles;
  std::vector<Finding> warnings;  // those about no single cycle

  int Failures() const;
  int WarningCount() const;
};

// The table, the warnings and the summary.
void PrintText(const CheckResult& result, bool strict, std::ostream& out);

// One JSON object: the panel, one object per cycle, the panel's warnings.
void PrintJson(const CheckResult& result, std::ostream& out);

// text as a JSON string, quotes included; bytes that form no UTF-8 are
// written as \u00XX.
std::string JsonString(const std::string& text);

}  // namespace torvix::tool

#endif
