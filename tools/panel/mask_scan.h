// Where the library's walk over a mask-definition file lands for one
// cycle: the mask marker it takes, the OUTPUT header after the DEF lines
// and the template line, each with its line number.  check uses it to name
// lines in its advice and warnings; the DEF count and the call line are
// always the library's own.
#ifndef TORVIX_TOOLS_PANEL_MASK_SCAN_H
#define TORVIX_TOOLS_PANEL_MASK_SCAN_H

#include <string>
#include <vector>

#include "panel/panel_config.h"

namespace torvix::tool {

// What the cycle's description says about its mask.
struct MaskRequest {
  std::string mname;
  std::string output;
  int version = 0;
  std::string cycleName;    // the cycle name the library extracts, upper case
  bool withValues = false;  // walk as for a call with values: lines upper-cased
};

// One declaration of a mask's DEF lines, as written there.
struct MaskParameter {
  std::string name;         // e.g. "RTP"
  std::string version;      // the version parenthesis, e.g. "(1)"; "" when none
  std::string initialiser;  // e.g. "=(R//10/\"Retraction plane\")"; "" when none
  int line = 0;
  bool counted = false;  // counts for the description's Version
};

// A DEF line (or a line that continues one) of the mask the library takes.
struct DefLine {
  int line = 0;
  std::string text;  // trimmed, as written
};

struct MaskScan {
  int markerLine = 0;                     // the marker line whose DEF lines the library counts
  std::string markerText;                 // that line, trimmed, as written (the mask's title)
  std::vector<DefLine> defLines;          // the DEF lines after it, in order
  std::vector<MaskParameter> parameters;  // their declarations, in order
  int endLine = 0;                 // the line that ends the DEF lines (used up), 0 at the end
  std::string markerName;          // the mask name written after "//M(" on that line
  bool markerOfOtherMask = false;  // markerName is longer than Mname: another mask's marker
  int otherCaseMarkerLine = 0;     // without a marker line: one that differs only in case
  std::string headerText;          // the header the description asks for, e.g. "OUTPUT(TAP,2)"
  int headerLine = 0;              // the first header line after the DEF lines
  int otherCaseHeaderLine = 0;     // without a header line: one that differs only in case
  int templateLine = 0;            // the first line of that block with the call name
  std::string templateText;        // its text from the call name on, without whitespace
  std::string templateWritten;     // the template line, trimmed, as written
  std::string headerWritten;       // the header line, trimmed, as written
  std::vector<bool> stringPieces;  // per template parameter: a string parameter
};

// Follows the library's walk over text (as for a call without values
// unless the request says otherwise).
MaskScan ScanMaskText(const std::string& text, const MaskRequest& request);

// A mask file's lines as the walk reads them and, for the marker search,
// the lines that hold "//" (every marker does), trimmed and upper-cased
// once: a panel model indexes each mask file once for all its masks.
struct MaskText {
  std::string text;  // the whole text
  std::vector<NumberedLine> lines;
  std::vector<std::size_t> slashLines;  // indices into lines
  std::vector<std::string> trimmed;     // those lines trimmed, parallel to slashLines
  std::vector<std::string> upper;       // and upper-cased
};
MaskText IndexMaskText(const std::string& text);

// ScanMaskText over an indexed text.
MaskScan ScanMaskLines(const MaskText& text, const MaskRequest& request);

// The declarations of one DEF line or continuation line (its comment cut
// off), split where the library's declaration scan separates them.
std::vector<std::string> SplitDeclarations(const std::string& line);

// Splits a parameter list (the text after "(") at its commas outside double
// quotes and parentheses, up to its closing parenthesis; "" gives no value.
std::vector<std::string> SplitValues(const std::string& list);

}  // namespace torvix::tool

#endif
