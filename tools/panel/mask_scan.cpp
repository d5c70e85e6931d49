// The library's walk over a mask-definition file, recorded from what it
// reports: marker line, DEF lines and declarations, end of the DEF lines,
// OUTPUT header, template line.
#include "panel/mask_scan.h"

#include <algorithm>
#include <cstddef>

#include "blockgen/call_line.h"
#include "blockgen/def_count.h"
#include "blockgen/output_walk.h"
#include "config/cycle_description.h"
#include "text/text_ops.h"
#include "text/value_list.h"
#include "text/walk_observer.h"

namespace torvix::tool {
namespace {

// Characters that end a mask name after "//M(".
constexpr const char* kMarkerNameEnd = "/)\",; \t";

// A text field of a description, as the library's field holds it.
struct Field {
  explicit Field(const std::string& value, std::size_t capacity) : text(capacity, '\0') {
    text.assign(value, 0, std::min(value.size(), capacity - 1));
    text.resize(capacity, '\0');
  }
  char* get() { return &text[0]; }
  std::string text;
};

// What the walk reported, in the order it reported it.
struct WalkRecord {
  const MaskText* text = nullptr;
  MaskScan* scan = nullptr;
  bool markerTaken = false;
};

// The line as written from at, trimmed.
std::string WrittenLine(const WalkReport& report) {
  return Trim(std::string(report.at, report.length));
}

// The parameter that a reported declaration is, read as written.
MaskParameter ReadParameter(const WalkReport& report, int line) {
  const std::string piece(report.at, report.length);
  MaskParameter parameter;
  parameter.line = line;
  parameter.counted = report.counts;
  if (report.equals < piece.size()) parameter.initialiser = Trim(piece.substr(report.equals));
  if (report.open < piece.size()) {
    const std::size_t end = report.close < piece.size() ? report.close + 1 : report.equals;
    parameter.version = piece.substr(report.open, end - report.open);
  }
  std::string head = piece.substr(0, std::min(report.open, report.equals));
  // The name is what follows the word DEF (in any case) on a DEF line.
  const std::size_t def = Upper(head).find("DEF ");
  if (def != std::string::npos) head = head.substr(def + 4);
  parameter.name = Trim(head);
  return parameter;
}

// Records one report of the walk.
void Record(void* context, const WalkReport& report) {
  WalkRecord& record = *static_cast<WalkRecord*>(context);
  MaskScan& scan = *record.scan;
  const std::size_t offset = static_cast<std::size_t>(report.at - record.text->text.c_str());
  const int line = record.text->LineAt(offset);
  switch (report.step) {
    case WalkStep::kDefLine:
      scan.defLines.push_back({line, WrittenLine(report)});
      return;
    case WalkStep::kDeclaration:
      scan.parameters.push_back(ReadParameter(report, line));
      return;
    case WalkStep::kDefEnd:
      scan.endLine = line;
      return;
    case WalkStep::kMaskMarker:
      scan.markerLine = line;
      scan.markerText = WrittenLine(report);
      return;
    case WalkStep::kHeader:
      if (scan.headerLine != 0) return;
      scan.headerLine = line;
      scan.headerWritten = WrittenLine(report);
      return;
    case WalkStep::kTemplate:
      if (scan.templateLine != 0) return;
      scan.templateLine = line;
      scan.templateWritten = WrittenLine(report);
      scan.templateText = report.taken;
      return;
    default:
      return;
  }
}

// The call text the walk is run for.
std::string CallTextOf(const MaskRequest& request) {
  return request.callText.empty() ? request.cycleName + "()" : request.callText;
}

// The variant the library takes for the call text.
CallVariant VariantOf(const std::string& callText) {
  return CallsWithValues(callText) ? CallVariant::kValue : CallVariant::kEmpty;
}

// The library's cycle call over text, recorded into *scan; its status.
StatusCode RunWalk(const MaskText& text, const MaskRequest& request, int anzp, MaskScan* scan) {
  Field empty("", kStringCapacity), mname(request.mname, kMnameCapacity), dir("", kDirCapacity),
      dname("", kDnameCapacity), output(request.output, kOutputCapacity);
  CycleDescription description{empty.get(),  mname.get(),     dir.get(), dname.get(),
                               output.get(), request.version, anzp,      0};
  const std::string callText = CallTextOf(request);
  const CallVariant variant = VariantOf(callText);
  *scan = MaskScan();
  WalkRecord record{&text, scan};
  WalkObserverScope observer(Record, &record);
  CallWork work;
  char callLine[kCallLineCapacity] = {};
  StatusCode status = StartCycleCall(variant, &work, callLine, callText.c_str());
  if (status != STATUS_OK) return status;
  work.text = text.text.c_str();
  status = FinishCycleCall(variant, &work, callLine, &description);
  scan->defCount = work.defCount;
  scan->headerText = work.header.get();
  if (work.defDone) scan->callName = work.callName.get();
  return status;
}

// The first line from index from on, no comment, whose upper-cased text
// holds needle (upper case); 0 when none does.
int OtherCaseLine(const MaskText& text, std::size_t from, const std::string& needle) {
  for (std::size_t i = from; i < text.lines.size(); ++i) {
    const std::string line = Upper(Trim(text.lines[i].text));
    if (!line.empty() && line[0] != ';' && line.find(needle) != std::string::npos)
      return text.lines[i].number;
  }
  return 0;
}

// The mask name written after "//M(" in the marker line, and whether it
// names a longer mask than Mname (the marker only begins it).
void ReadMarkerName(const MaskRequest& request, const std::string& marker, MaskScan* scan) {
  const bool upper = VariantOf(CallTextOf(request)) == CallVariant::kValue;
  const std::string line = upper ? Upper(scan->markerText) : scan->markerText;
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return;
  const std::size_t name = at + kMaskMarkerStartLength;
  scan->markerName = line.substr(name, line.find_first_of(kMarkerNameEnd, name) - name);
  scan->markerOfOtherMask = scan->markerName.size() > marker.size() - kMaskMarkerStartLength;
}

}  // namespace

bool CallsWithValues(const std::string& callText) {
  const std::size_t open = callText.find('(');
  return open == std::string::npos || CallVariantOf(callText.c_str() + open) == CallVariant::kValue;
}

int MaskText::LineAt(std::size_t offset) const { return tool::LineAt(lines, offset); }

MaskText IndexMaskText(const std::string& text) {
  MaskText indexed;
  indexed.text = text;
  indexed.lines = SplitLines(text, kMaskLineCapacity - 1);
  return indexed;
}

MaskScan ScanMaskText(const std::string& text, const MaskRequest& request) {
  return ScanMaskLines(IndexMaskText(text), request);
}

MaskScan ScanMaskLines(const MaskText& text, const MaskRequest& request) {
  MaskScan scan;
  // Step 1: the walk with the description's Anzp; where the library stops
  // at another DEF count, once more with the count it found, so that the
  // header and template lines behind it are known too.
  scan.status = RunWalk(text, request, request.anzp, &scan);
  if (scan.markerLine != 0 && scan.defCount != request.anzp) {
    const StatusCode status = scan.status;
    RunWalk(text, request, scan.defCount, &scan);
    scan.status = status;
  }
  // Step 2: what the tool reads itself, at the lines the walk reported.
  char markerText[kMaskMarkerCapacity] = {};
  char markerScratch[kMaskMarkerScratchCapacity] = {};
  const std::string marker = BuildMaskMarker(request.mname.c_str(), markerText, markerScratch);
  if (scan.markerLine == 0) {
    scan.otherCaseMarkerLine = OtherCaseLine(text, 0, Upper(marker));
    return scan;
  }
  ReadMarkerName(request, marker, &scan);
  if (scan.headerLine == 0) {
    const std::size_t after =
        scan.endLine != 0 ? static_cast<std::size_t>(scan.endLine) : text.lines.size();
    scan.otherCaseHeaderLine = OtherCaseLine(text, after, Upper(scan.headerText));
  }
  scan.stringPieces = TemplatePieces(scan.templateText);
  return scan;
}

std::vector<bool> TemplatePieces(const std::string& templateText) {
  std::vector<bool> pieces;
  const std::size_t open = templateText.find('(');
  if (open == std::string::npos) return pieces;
  const char* parameters = templateText.c_str() + open + 1;
  if (*parameters == '\0' || *parameters == ')') return pieces;
  for (const char* piece = parameters;;) {
    bool last = false;
    const char* end = TemplatePieceEnd(piece, &last);
    pieces.push_back(IsStringPiece(piece, end));
    if (last) return pieces;
    piece = end + 1;
  }
}

std::vector<std::string> SplitValues(const std::string& list) {
  std::vector<std::string> values;
  const char* text = list.c_str();
  const char* close = FindValueListClose(text);
  const char* end = close != nullptr ? close : text + list.size();
  if (end == text) return values;
  const char* start = text;
  for (int n = 1;; ++n) {
    const char* separator = FindValueSeparator(text, n);
    if (separator == nullptr || separator >= end) {
      values.emplace_back(start, end);
      return values;
    }
    values.emplace_back(start, separator);
    start = separator + 1;
  }
}

}  // namespace torvix::tool
