// The search for a section header: from one "[" of the text to the next,
// reading only the lines that may be the wanted header, with the outcome
// of reading and trimming every line from the cursor on.
#include "config/section_search.h"

#include "config/ini_lines.h"
#include "text/line_reader.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {

namespace {

// Returns the byte with A-Z folded to a-z, as CompareNoCase folds it.
unsigned char Folded(char c) { return FoldCase(static_cast<unsigned char>(c)); }

// Returns true when the header line that begins at lineStart (its first
// byte once trimmed is "[") may name the wanted section as the line scan
// reads it: the first byte of its name, the line cut at capacity - 1 bytes
// and trimmed, agrees with the wanted name's first byte.
bool MayNameSection(const char* lineStart, size_t capacity, const char* wanted) {
  const char* cut = lineStart + (capacity - 1);  // the scan keeps the bytes before it
  const char* name = FindChar(lineStart, '[') + 1;
  while (name < cut && *name != '\0' && *name != '\r' && *name != '\n' &&
         IsWhitespace(static_cast<unsigned char>(*name)))
    ++name;
  bool empty = name >= cut || *name == '\0' || *name == '\r' || *name == '\n' || *name == ']';
  if (empty || wanted[0] == '\0') return empty == (wanted[0] == '\0');
  return Folded(*name) == Folded(wanted[0]);
}

}  // namespace

bool FindSection(const char** cursor, char* line, char* scratch, size_t capacity,
                 const char* wanted, bool wantedFits) {
  if (!wantedFits) return false;  // no header can match
  const char* next = *cursor;
  for (const char* lineStart = NextBracketLine(next, capacity); lineStart != nullptr;
       lineStart = NextBracketLine(next, capacity)) {
    next = lineStart;
    ReadLine(line, capacity, &next);
    if (!MayNameSection(lineStart, capacity, wanted)) continue;
    TrimBoth(line);
    if (KindOf(line) == LineKind::kHeader && HeaderMatches(line, scratch, wanted, wantedFits)) {
      *cursor = next;
      if (Observing()) ReportWalkLine(WalkStep::kSectionHeader, lineStart, nullptr, wanted);
      return true;
    }
  }
  return false;
}

}  // namespace torvix
