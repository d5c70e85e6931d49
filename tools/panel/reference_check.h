// check --ref: every record of a reference file against a fresh
// conversion of its cycle.
#ifndef TORVIX_TOOLS_PANEL_REFERENCE_CHECK_H
#define TORVIX_TOOLS_PANEL_REFERENCE_CHECK_H

#include <string>
#include <vector>

#include "panel/findings.h"
#include "panel/panel_model.h"

namespace torvix::tool {

// One record of a reference file: its iEntry, its lines (the block, or
// NAME() for a cycle that failed) and the file line of its first line.
struct ReferenceRecord {
  int entry = 0;
  int firstLine = 0;
  std::vector<std::string> lines;
};

// The records of a reference file's text.
std::vector<ReferenceRecord> ReadReferenceRecords(const std::string& text);

// The stale records of the reference file refFile (its text given): a
// block or iEntry that differs from the cycle's fresh conversion NAME()
// (model converted), a record of a cycle the panel no longer describes,
// and a cycle without a record.
std::vector<Finding> ReferenceFindings(const PanelModel& model, const std::string& refFile,
                                       const std::string& text);

}  // namespace torvix::tool

#endif
