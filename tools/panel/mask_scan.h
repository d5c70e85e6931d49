// Where the library's walk over a mask-definition file lands for one
// cycle: the mask marker it takes, the DEF lines and declarations it
// counts, the OUTPUT header after them and the template line, each with its
// line number.  The walk is the library's own (its cycle call over the
// text, run with an observer); the tool only records what it reports and
// reads the lines as written at the positions reported.
#ifndef TORVIX_TOOLS_PANEL_MASK_SCAN_H
#define TORVIX_TOOLS_PANEL_MASK_SCAN_H

#include <string>
#include <vector>

#include "panel/panel_config.h"
#include "torvix.h"

namespace torvix::tool {

// What the cycle's description says about its mask.
struct MaskRequest {
  std::string mname;
  std::string output;
  int version = 0;
  int anzp = -1;          // the description's Anzp; -1: the walk goes on past any DEF count
  std::string cycleName;  // the cycle name the library extracts, upper case
  // The call text the library's line analysis gives for the line converted;
  // "" stands for cycleName followed by "()".  Its "(" decides the variant:
  // "()" walks as for a call without values, anything else as for one with
  // values (lines upper-cased).
  std::string callText;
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
  int endLine = 0;                       // the line that ends the DEF lines (used up), 0 at the end
  int defCount = 0;                      // the library's count of them
  StatusCode status = TORVIX_STATUS_OK;  // the walk's outcome (with the request's Anzp)
  std::string markerName;                // the mask name written after "//M(" on that line
  bool markerOfOtherMask = false;        // markerName is longer than Mname: another mask's marker
  int otherCaseMarkerLine = 0;           // without a marker line: one that differs only in case
  std::string headerText;          // the header the description asks for, e.g. "OUTPUT(TAP,2)"
  std::string callName;            // the call name the walk looks for, e.g. "CYC12("
  int headerLine = 0;              // the first header line after the DEF lines
  int otherCaseHeaderLine = 0;     // without a header line: one that differs only in case
  int templateLine = 0;            // the first line of that block with the call name
  std::string templateText;        // its text from the call name on, as the library takes it
  std::string templateWritten;     // the template line, trimmed, as written
  std::string headerWritten;       // the header line, trimmed, as written
  std::vector<bool> stringPieces;  // per template parameter: a string parameter
};

// True when the library converts callText with values: anything but a "("
// followed at once by ")" (a text without "(" too).
bool CallsWithValues(const std::string& callText);

// Runs the library's walk over text for the request and records it.  When
// the DEF count differs from Anzp (where the library stops), the header and
// template lines are those the walk takes once the count agrees.
MaskScan ScanMaskText(const std::string& text, const MaskRequest& request);

// A mask file's text and its lines as the library's line reader gives
// them: a panel model reads each mask file once for all its masks.
struct MaskText {
  std::string text;  // the whole text
  std::vector<NumberedLine> lines;
  // The number of the line in which offset lies.
  int LineAt(std::size_t offset) const;
};
MaskText IndexMaskText(const std::string& text);

// ScanMaskText over an indexed text.
MaskScan ScanMaskLines(const MaskText& text, const MaskRequest& request);

// The string flags of the parameters of a template text (NAME(...)), one
// per piece as the library fills the call line from it; "NAME()" has none.
std::vector<bool> TemplatePieces(const std::string& templateText);

// The values of a value list (the text after "("), split at its separators
// by the library's value-list rule, up to its closing parenthesis; ""
// gives no value.
std::vector<std::string> SplitValues(const std::string& list);

}  // namespace torvix::tool

#endif
