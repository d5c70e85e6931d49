// The three forms of check's report on the panel model, from one list of
// findings: text for people (FILE:LINE:COL: severity: message [rule]),
// JSON and SARIF 2.1.0 for machines.
#ifndef TORVIX_TOOLS_CHECK_REPORT_H
#define TORVIX_TOOLS_CHECK_REPORT_H

#include <map>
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
  int suppressed = 0;                    // left out by a "; torvix: ignore" line
  int baselined = 0;                     // left out as known in the baseline
  int exitStatus = 0;                    // the run's exit status (SARIF's invocation)

  int Errors() const;
  int Warnings() const;
};

// The text of the file a finding names, as it stands on disk, read once per
// file; "" when it cannot be read.
class SourceFiles {
 public:
  const std::string& Text(const std::string& file);
  // The line (1-based) of the file as written, "" when it has none.
  std::string Line(const std::string& file, int line);

 private:
  struct Source {
    std::string text;
    std::vector<std::size_t> starts;  // where each line begins, found once
  };
  const Source& Read(const std::string& file);
  std::map<std::string, Source> sources_;
};

// A fingerprint of the finding that stays when lines are added above it:
// its rule, file, cycle and the text of its line (not its number), and its
// place among the findings with the same of these (seen counts them).
std::string Fingerprint(const Finding& finding, SourceFiles& sources,
                        std::map<std::string, int>* seen);

// The rule ids that a line "; torvix: ignore T303[, T305...]" names; empty
// when line is no such comment.
std::vector<std::string> IgnoredRules(const std::string& line);

// True when the line before the finding's line silences its rule.
bool IsSuppressed(const Finding& finding, SourceFiles& sources);

// GitHub Actions workflow commands, one per finding (file, line, col,
// endLine, endColumn, title), for annotations on the lines.
void PrintGithub(const CheckReport& report, std::ostream& out);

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
