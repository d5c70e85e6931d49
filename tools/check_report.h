// The two forms of check's report on the panel model: a table for people,
// JSON for CI.
#ifndef TORVIX_TOOLS_CHECK_REPORT_H
#define TORVIX_TOOLS_CHECK_REPORT_H

#include <ostream>

#include "panel/panel_model.h"

namespace torvix::tool {

// The table, the warnings and the summary.
void PrintText(const PanelModel& model, bool strict, std::ostream& out);

// One JSON object: the panel, one object per cycle, the panel's warnings.
void PrintJson(const PanelModel& model, std::ostream& out);

}  // namespace torvix::tool

#endif
