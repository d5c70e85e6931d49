// The library's walk over a mask-definition file, reduced to where it
// lands: marker line, end of the DEF lines, OUTPUT header, template line.
#include "panel/mask_scan.h"

#include <cstddef>
#include <cstdlib>

#include "blockgen/def_count.h"
#include "blockgen/mask_marker_index.h"
#include "panel/panel_config.h"
#include "text/line_reader.h"

namespace torvix::tool {
namespace {

// Longest line the library's walk reads.
constexpr std::size_t kMaskLineLimit = 511;
// The start of every mask marker, in any case.
constexpr const char* kMarkerSlashes = "//";
// Characters that end a mask name after "//M(".
constexpr const char* kMarkerNameEnd = "/)\",; \t";

// text without whitespace and cut before its first ";", as the library's
// compact line reader gives it (room for all of text: nothing is cut).
std::string Compact(const std::string& text) {
  std::string result(text.size() + 1, '\0');
  const char* cursor = text.c_str();
  if (ReadCompactLine(&result[0], result.size(), &cursor) == nullptr) return "";
  return result.c_str();
}

// The line as the walk compares it: trimmed and, for a call with values,
// upper-cased.
std::string Walked(const std::string& line, const MaskRequest& request) {
  return request.withValues ? Trim(Upper(line)) : Trim(line);
}

// True when line (trimmed) is one the walk skips: empty or a comment.
bool Skipped(const std::string& line) { return line.empty() || line[0] == ';'; }

// The index of the line after the DEF lines that follow the marker line at
// index marker, or marker when the first significant line after it is no
// DEF line (the library then looks for the marker again behind that line);
// *end receives the index of the line that ends the DEF lines (used up).
bool SkipDefLines(const std::vector<NumberedLine>& lines, std::size_t marker, std::size_t* end) {
  bool counted = false;
  bool continues = false;
  std::size_t i = marker + 1;
  for (; i < lines.size(); ++i) {
    std::string line = Trim(Upper(lines[i].text));
    if (Skipped(line)) continue;
    if (!continues && line.find("DEF ") == std::string::npos) break;
    counted = true;
    line = Trim(line.substr(0, line.find(';')));
    continues = !line.empty() && line.back() == ',';
  }
  *end = i;
  return counted;
}

// The first ')' at or after from, or npos.
std::size_t CloseAfter(const std::string& text, std::size_t from) {
  return from >= text.size() ? std::string::npos : text.find(')', from);
}

// The index of the first non-blank character at or after i.
std::size_t SkipBlanks(const std::string& text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The declaration written as text (one piece of SplitDeclarations),
// evaluated for version as the library evaluates it.
MaskParameter ReadDeclaration(const std::string& text, int line, int version) {
  MaskParameter parameter;
  parameter.line = line;
  const std::size_t equals = text.find('=');
  std::string head = text.substr(0, equals);
  if (equals != std::string::npos) parameter.initialiser = Trim(text.substr(equals));
  const std::size_t open = head.find('(');
  parameter.counted = true;
  if (open != std::string::npos) {
    const std::size_t close = head.find(')', open);
    parameter.version = head.substr(open, close == std::string::npos ? close : close - open + 1);
    parameter.counted = close != std::string::npos &&
                        std::atoi(head.substr(open + 1, close - open - 1).c_str()) <= version;
    head = head.substr(0, open);
  }
  // Step: the name is what follows the word DEF (in any case) on a DEF line.
  const std::size_t def = Upper(head).find("DEF ");
  if (def != std::string::npos) head = head.substr(def + 4);
  parameter.name = Trim(head);
  return parameter;
}

// Scans the OUTPUT block whose header is at index header for the template
// line; true when found.  *next is the index behind the block.
bool ScanBlock(const std::vector<NumberedLine>& lines, std::size_t header,
               const std::string& callName, MaskScan* scan, std::size_t* next) {
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string line = Trim(Upper(lines[i].text));
    if (Skipped(line)) continue;
    const std::size_t at = line.find(callName);
    if (at != std::string::npos) {
      scan->templateLine = lines[i].number;
      scan->templateWritten = Trim(lines[i].text);
      scan->templateText = Compact(line.substr(at));
      return true;
    }
    if (line.find("END_OUTPUT") != std::string::npos) {
      *next = i + 1;
      return false;
    }
  }
  *next = lines.size();
  return false;
}

// The string flags of the template's parameters: every comma separates,
// the last piece ends at its first ")"; a piece with three or more double
// quotes is a string parameter.  "NAME()" has none.
std::vector<bool> TemplatePieces(const std::string& templateText) {
  std::vector<bool> pieces;
  const std::size_t open = templateText.find('(');
  if (open == std::string::npos) return pieces;
  const std::string list = templateText.substr(open + 1);
  if (list.empty() || list[0] == ')') return pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    std::string piece = list.substr(start, comma == std::string::npos ? comma : comma - start);
    if (comma == std::string::npos) piece = piece.substr(0, piece.find(')'));
    std::size_t quotes = 0;
    for (char c : piece) quotes += c == '"' ? 1 : 0;
    pieces.push_back(quotes >= 3);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return pieces;
}

}  // namespace

MaskText IndexMaskText(const std::string& text) {
  MaskText indexed;
  indexed.text = text;
  indexed.lines = SplitLines(text, kMaskLineLimit);
  for (std::size_t i = 0; i < indexed.lines.size(); ++i) {
    if (indexed.lines[i].text.find(kMarkerSlashes) == std::string::npos) continue;
    indexed.slashLines.push_back(i);
    indexed.trimmed.push_back(Trim(indexed.lines[i].text));
    indexed.upper.push_back(Upper(indexed.trimmed.back()));
  }
  return indexed;
}

MaskScan ScanMaskText(const std::string& text, const MaskRequest& request) {
  return ScanMaskLines(IndexMaskText(text), request);
}

MaskScan ScanMaskLines(const MaskText& text, const MaskRequest& request) {
  const std::vector<NumberedLine>& lines = text.lines;
  MaskScan scan;
  // The marker is formed by the library's own code, cut as it cuts it.
  char markerText[kMaskMarkerCapacity] = {};
  char markerScratch[kMaskMarkerScratchCapacity] = {};
  const std::string marker = BuildMaskMarker(request.mname.c_str(), markerText, markerScratch);
  // Step 1: the first marker line followed by DEF lines.  Every marker,
  // in any case, holds "//", so only the lines that do are looked at (the
  // others cannot hold it, whether the walk takes them or not).
  const std::string upperMarker = Upper(marker);
  std::size_t from = 0;  // the walk goes on here after a marker without DEF lines
  std::size_t i = lines.size();
  for (std::size_t k = 0; k < text.slashLines.size(); ++k) {
    if (text.slashLines[k] < from) continue;
    const std::string& line = request.withValues ? text.upper[k] : text.trimmed[k];
    if (Skipped(line)) continue;
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
      if (scan.otherCaseMarkerLine == 0 && text.upper[k].find(upperMarker) != std::string::npos) {
        scan.otherCaseMarkerLine = lines[text.slashLines[k]].number;
      }
      continue;
    }
    i = text.slashLines[k];
    std::size_t end = i;
    if (!SkipDefLines(lines, i, &end)) {
      from = end + 1;
      i = lines.size();
      continue;
    }
    scan.markerLine = lines[i].number;
    scan.markerText = Trim(lines[i].text);
    for (std::size_t d = i + 1; d < end && d < lines.size(); ++d) {
      std::string written = Trim(lines[d].text);
      if (Skipped(written)) continue;
      scan.defLines.push_back({lines[d].number, written});
      written = Trim(written.substr(0, written.find(';')));
      for (const std::string& declaration : SplitDeclarations(written)) {
        scan.parameters.push_back(ReadDeclaration(declaration, lines[d].number, request.version));
      }
    }
    scan.endLine = end < lines.size() ? lines[end].number : 0;
    const std::size_t name = at + kMaskMarkerStartLength;
    scan.markerName = line.substr(name, line.find_first_of(kMarkerNameEnd, name) - name);
    scan.markerOfOtherMask = scan.markerName.size() > marker.size() - kMaskMarkerStartLength;
    i = end + 1;
    break;
  }
  if (scan.markerLine == 0) return scan;
  scan.otherCaseMarkerLine = 0;

  // Step 2: the header lines after the DEF lines; the first block that
  // holds the call name gives the template line.
  const bool versioned = request.version != 0;
  scan.headerText = Compact("OUTPUT(" + request.output +
                            (versioned ? "," + std::to_string(request.version) : "") + ")");
  const std::string alternative = Compact("OUTPUT(" + request.output + ",0)");
  const std::string callName = Upper(request.cycleName) + "(";
  while (i < lines.size()) {
    const std::string line = Walked(lines[i].text, request);
    if (Skipped(line)) {
      ++i;
      continue;
    }
    const bool header = line.find(scan.headerText) != std::string::npos ||
                        (!versioned && line.find(alternative) != std::string::npos);
    if (!header) {
      if (scan.otherCaseHeaderLine == 0 &&
          Upper(line).find(Upper(scan.headerText)) != std::string::npos) {
        scan.otherCaseHeaderLine = lines[i].number;
      }
      ++i;
      continue;
    }
    if (scan.headerLine == 0) {
      scan.headerLine = lines[i].number;
      scan.headerWritten = Trim(lines[i].text);
    }
    std::size_t next = i + 1;
    if (ScanBlock(lines, i, callName, &scan, &next)) break;
    i = next;
  }
  if (scan.headerLine != 0) scan.otherCaseHeaderLine = 0;
  scan.stringPieces = TemplatePieces(scan.templateText);
  return scan;
}

std::vector<std::string> SplitDeclarations(const std::string& line) {
  std::vector<std::string> declarations;
  std::size_t start = 0;
  while (start < line.size()) {
    // Step 1: walk to the separating comma, jumping over a version
    // parenthesis and an initialiser as the library's scan does.
    std::size_t i = start;
    std::size_t comma = std::string::npos;
    bool none = false;
    while (i < line.size() && comma == std::string::npos && !none) {
      const char c = line[i];
      const std::size_t close = CloseAfter(line, i + 1);
      if (c == ',') {
        comma = i;
      } else if ((c == '(' || c == '=') && close != std::string::npos) {
        i = close + 1;
        if (c == '(') {
          const std::size_t blank = line.find(' ', i);
          const std::size_t equals = line.substr(0, blank).find('=', i);
          const std::size_t after = equals == std::string::npos ? equals : CloseAfter(line, equals);
          if (after != std::string::npos) i = after + 1;
        }
        i = SkipBlanks(line, i);
        if (i < line.size() && line[i] == ',') {
          comma = i;
        } else {
          none = true;
        }
      } else {
        ++i;
      }
    }
    // Step 2: the declaration ends at the comma, or takes the rest.
    if (comma == std::string::npos) {
      declarations.push_back(Trim(line.substr(start)));
      break;
    }
    declarations.push_back(Trim(line.substr(start, comma - start)));
    start = comma + 1;
    if (Trim(line.substr(start)).empty()) break;
  }
  return declarations;
}

std::vector<std::string> SplitValues(const std::string& list) {
  std::vector<std::string> values;
  std::string value;
  int depth = 0;
  bool quoted = false;
  for (char c : list) {
    if (quoted) {
      quoted = c != '"';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      values.push_back(value);
      value.clear();
      continue;
    }
    value.push_back(c);
  }
  if (!values.empty() || !value.empty()) values.push_back(value);
  return values;
}

}  // namespace torvix::tool
