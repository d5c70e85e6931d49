// The rules of torvix check: each finding names one, with a stable id, a
// severity that matches its harm at the panel, and a one-line summary.
// An error is a block that is wrong or missing at the panel; a warning is
// what may change a result unnoticed.
#ifndef TORVIX_TOOLS_PANEL_RULES_H
#define TORVIX_TOOLS_PANEL_RULES_H

#include <string>
#include <vector>

#include "torvix.h"

namespace torvix::tool {

enum class Severity { kError, kWarning };

struct Rule {
  const char* id;    // e.g. "T104"
  const char* name;  // e.g. "def-count-mismatch"
  Severity severity;
  const char* summary;  // what it finds, one line
  const char* why;      // what it does to the blocks at the panel
  const char* example;  // a mistake it finds
  const char* fix;      // what to change
};

// Every rule, in the order of their ids.
const std::vector<Rule>& Rules();

// The rule with id; null when there is none.
const Rule* FindRule(const std::string& id);

// "error" or "warning".
const char* SeverityName(Severity severity);

// The rule of a failed conversion with status.
const char* ConversionRule(StatusCode status);

}  // namespace torvix::tool

#endif
