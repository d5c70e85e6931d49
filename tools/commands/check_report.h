// The three forms of check's report on the panel model, from one list of
// findings: text for people (FILE:LINE:COL: severity: message [rule]),
// JSON and SARIF 2.1.0 for machines.
#ifndef TORVIX_TOOLS_CHECK_REPORT_H
#define TORVIX_TOOLS_CHECK_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "panel/panel_model.h"

namespace torvix::tool {

struct CheckReport {
  const PanelModel& model;
  std::vector<const Finding*> findings;  // those shown (--select and --ignore applied)
  bool strict = false;                   // warnings fail the run
  bool color = false;                    // colour the severities (text only)
  bool quiet = false;                    // text: the findings only

  int Errors() const;
  int Warnings() const;
};

// The findings of all that --select and --ignore leave: with select
// non-empty only its rules, and never those of ignore.
std::vector<const Finding*> SelectFindings(const PanelModel& model,
                                           const std::vector<std::string>& select,
                                           const std::vector<std::string>& ignore);

// The table, the findings and the summary.
void PrintText(const CheckReport& report, std::ostream& out);

// One JSON object: the panel, one object per cycle, the findings.
void PrintJson(const CheckReport& report, std::ostream& out);

// One SARIF 2.1.0 log with one run: the rules and one result per finding.
void PrintSarif(const CheckReport& report, std::ostream& out);

}  // namespace torvix::tool

#endif
