// The explanation of one line's conversion: every step the library takes
// and the file position each rests on, read from the panel model, with the
// status and block of the library's own conversion of the line.
#ifndef TORVIX_TOOLS_PANEL_EXPLANATION_H
#define TORVIX_TOOLS_PANEL_EXPLANATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "panel/panel_model.h"
#include "support/session.h"
#include "torvix.h"

namespace torvix::tool {

// One step of the conversion, in English.
// A file position that a line of a step names.
struct ExplainPlace {
  std::size_t line = 0;  // index into the step's lines
  std::string file;      // as the model names it, e.g. "oem\cycdrill.ini"
  int fileLine = 0;
};

struct ExplainStep {
  std::string title;                 // e.g. "description"
  std::vector<std::string> lines;    // what the step establishes, with positions
  std::vector<ExplainPlace> places;  // the positions some of the lines name, for a viewer
};

struct Explanation {
  std::string line;                      // as given
  LineReading reading;                   // the library's line analysis
  StatusCode status = TORVIX_STATUS_OK;  // the library's conversion of line
  std::string block;                     // its block when status is 0
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  std::string fix;                     // for a failure
  std::vector<std::string> diagnosis;  // the library's trace lines about a failure
  std::vector<ExplainStep> steps;
};

// Converts line through the library (as convert does) and explains it
// from model.
Explanation ExplainLine(const PanelModel& model, const std::string& line, TraceSession& trace);

}  // namespace torvix::tool

#endif
