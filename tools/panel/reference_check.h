// check --ref: every record of a reference file against a fresh
// conversion of its cycle.
#ifndef TORVIX_TOOLS_PANEL_REFERENCE_CHECK_H
#define TORVIX_TOOLS_PANEL_REFERENCE_CHECK_H

#include <string>
#include <vector>

#include "panel/findings.h"
#include "panel/panel_model.h"

namespace torvix::tool {

// The stale records of the reference file refFile (its text given): a
// block or iEntry that differs from the cycle's fresh conversion NAME()
// (model converted), a record of a cycle the panel no longer describes,
// and a cycle without a record.
std::vector<Finding> ReferenceFindings(const PanelModel& model, const std::string& refFile,
                                       const std::string& text);

}  // namespace torvix::tool

#endif
