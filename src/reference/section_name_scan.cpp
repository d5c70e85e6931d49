// The scan of a description-file text for its section names.
#include "reference/section_name_scan.h"

#include "reference/reference_generation.h"
#include "text/line_reader.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {

StatusCode ScanSectionNames(const char* text, char* line, char* section, SectionNameSink add,
                            void* context) {
  // Every section header gives a name NAME().  A line is read with at most
  // 255 characters; the header's name ends at the first "]", so the name
  // and "()" always fit the section buffer.  Only the lines that begin with
  // "[" once trimmed are read.
  const char* cursor = text;
  for (;;) {
    cursor = NextBracketLine(cursor, kScanLineCapacity);
    if (cursor == nullptr) break;
    const char* lineStart = cursor;
    if (ReadLine(line, kScanLineCapacity, &cursor) == nullptr) break;
    char* header = TrimBoth(line);
    if (header[0] != '[') continue;  // also skips empty lines
    char* close = FindChar(header, ']');
    if (close == nullptr) continue;
    *close = '\0';
    CopyText(section, header + 1);
    AppendText(section, "()");
    if (Observing()) ReportWalkLine(WalkStep::kSectionName, lineStart, section);
    StatusCode added = add(context, section);
    if (added != STATUS_OK) return added;
  }
  return STATUS_OK;
}

}  // namespace torvix
