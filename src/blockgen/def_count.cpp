// Recognising the start of a mask definition in a line of a mask-definition
// file and counting the variables that its DEF lines declare.
#include "blockgen/def_count.h"

#include "text/bounded_text.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {

namespace {

// The mask marker "//M(" + Mname after compaction: 127 characters and a
// terminator.
constexpr size_t kMarkerCapacity = kMaskMarkerCapacity;
// One declaration: 511 characters and a terminator.
constexpr size_t kDeclarationCapacity = 512;
// One line read behind the marker line: 511 characters and a terminator.
constexpr size_t kDefLineCapacity = kMaskMarkerScratchCapacity;

const char kDefWord[] = "DEF ";

// Returns true for the bytes that separate words in a DEF line.  Any
// whitespace byte counts, so that a tab in a hand-edited mask file behaves
// like a blank.
bool IsBlank(char c) { return IsWhitespace(static_cast<unsigned char>(c)); }

// Returns the first position at or after p that is not a blank.
const char* SkipBlanks(const char* p) {
  while (*p != '\0' && IsBlank(*p)) ++p;
  return p;
}

// Returns true when the text's last byte other than a blank is ','.
bool EndsWithComma(const char* text) {
  const char* last = nullptr;
  for (const char* p = text; *p != '\0'; ++p)
    if (!IsBlank(*p)) last = p;
  return last != nullptr && *last == ',';
}

// Returns the comma that ends the declaration starting at start, or null
// when the declaration runs to the end of the text.  Commas inside an
// initialiser "=(...)" or a version parenthesis "(m)" do not separate.
const char* FindSeparatingComma(const char* start) {
  const char* p = start;
  while (*p != '\0') {
    if (*p == ',') return p;
    if (*p == '(') {
      const char* close = FindChar(p + 1, ')');
      if (close != nullptr) {
        // A version parenthesis.  An '=' among the characters up to the next
        // blank starts its initialiser, which the declaration takes in
        // whole, commas included.
        p = close + 1;
        const char* q = p;
        while (*q != '\0' && !IsBlank(*q) && *q != '=') ++q;
        if (*q == '=') {
          const char* initialiserClose = FindChar(q + 1, ')');
          if (initialiserClose != nullptr) p = initialiserClose + 1;
        }
        p = SkipBlanks(p);
        return *p == ',' ? p : nullptr;
      }
    } else if (*p == '=') {
      const char* close = FindChar(p + 1, ')');
      if (close != nullptr) {
        p = SkipBlanks(close + 1);
        return *p == ',' ? p : nullptr;
      }
    }
    ++p;
  }
  return nullptr;
}

// Where a declaration's version parenthesis and initialiser stand, as
// offsets into it; its length when there is none.
struct DeclarationParts {
  size_t open, close, equals;
};

// Returns true when the declaration (a writable copy of length bytes)
// counts for version: it has no version parenthesis, or the parenthesis
// names a version of at most version.  Sets *unclosed when the parenthesis
// has no ')'.  *parts receives where its parts stand.
bool DeclarationCounts(char* declaration, size_t length, int version, bool* unclosed,
                       DeclarationParts* parts) {
  *parts = DeclarationParts{length, length, length};
  char* equals = FindChar(declaration, '=');
  if (equals != nullptr) {
    parts->equals = static_cast<size_t>(equals - declaration);
    *equals = '\0';
  }
  char* open = FindChar(declaration, '(');
  if (open == nullptr) return true;
  parts->open = static_cast<size_t>(open - declaration);
  char* close = FindChar(open + 1, ')');
  if (close == nullptr) {
    *unclosed = true;
    return false;
  }
  parts->close = static_cast<size_t>(close - declaration);
  *close = '\0';
  return DecimalValue(open + 1) <= version;
}

// Returns the number of whitespace bytes that begin the line at line: what
// trimming took off the front of its copy.
size_t LeadingBlanks(const char* line) {
  size_t n = 0;
  while (line[n] != '\0' && line[n] != '\r' && line[n] != '\n' && IsBlank(line[n])) ++n;
  return n;
}

// Tells the observer about a declaration of the line at lineStart: it
// stands at start in the line's trimmed copy current.
void ReportDeclaration(const char* lineStart, const char* current, const char* start, size_t length,
                       bool counts, const DeclarationParts& parts) {
  WalkReport report{WalkStep::kDeclaration,
                    lineStart + LeadingBlanks(lineStart) + (start - current), length};
  report.counts = counts;
  report.open = parts.open;
  report.close = parts.close;
  report.equals = parts.equals;
  ReportWalk(report);
}

}  // namespace

char* BuildMaskMarker(const char* mname, char* marker, char* scratch) {
  CutText(scratch, kMaskMarkerScratchCapacity).Append(kMaskMarkerStart).Append(mname);
  const char* markerSource = scratch;
  ReadCompactLine(marker, kMaskMarkerCapacity, &markerSource);
  return marker;
}

bool CountDefVariables(StatusCode* status, const char* line, const char** readPosition,
                       const CycleDescription* description, int* count, const char* builtMarker) {
  if (status == nullptr) return false;
  *status = STATUS_OK;
  if (line == nullptr || readPosition == nullptr || *readPosition == nullptr ||
      description == nullptr || description->Mname == nullptr || count == nullptr)
    return false;

  // 1. Scratch buffers: marker (unless the caller holds it), declaration
  //    and line.
  BufferSlot marker, declaration, text;
  if ((builtMarker == nullptr && marker.Alloc(kMarkerCapacity) != STATUS_OK) ||
      declaration.Alloc(kDeclarationCapacity) != STATUS_OK ||
      text.Alloc(kDefLineCapacity) != STATUS_OK) {
    *status = STATUS_NO_MEMORY;
    return false;
  }

  // 2. The marker, compacted: whitespace inside Mname drops out and the
  //    marker ends before a ';' in Mname.  Cut: the marker keeps at most
  //    127 characters (and the formatted text at most 511).
  if (builtMarker == nullptr)
    builtMarker = BuildMaskMarker(description->Mname, marker.get(), text.get());

  // 3. The marker is a substring of the line, so a name that merely begins
  //    with Mname is taken too.
  if (FindText(line, builtMarker) == nullptr) return false;

  // 4. Counting starts.
  *count = 0;
  bool continues = false;
  bool found = false;
  char* current = text.get();

  // 5. The lines behind the marker line.  Cut: a line keeps its first 511
  //    characters, the rest of it is skipped.
  const bool observing = Observing();
  for (;;) {
    const char* lineStart = *readPosition;
    if (ReadLine(current, kDefLineCapacity, readPosition) == nullptr) break;
    // 6. Empty lines and comment lines are passed over anywhere.
    if (current[0] == '\0') continue;
    TrimBoth(UpperCase(current));
    if (current[0] == '\0' || current[0] == ';') continue;

    // 7. The first line that neither continues a line nor holds "DEF " ends
    //    the DEF lines; it stays read.
    if (!continues && FindText(current, kDefWord) == nullptr) {
      if (observing && found) ReportWalkLine(WalkStep::kDefEnd, lineStart);
      break;
    }

    // 8. The comment is cut off.
    char* comment = FindChar(current, ';');
    if (comment != nullptr) *comment = '\0';
    found = true;
    if (observing) ReportWalkLine(WalkStep::kDefLine, lineStart);

    // 9. The line's declarations, one after the other.
    const char* start = current;
    for (;;) {
      // 10. One declaration: up to its separating comma or to the end.
      const char* comma = FindSeparatingComma(start);
      size_t length = comma != nullptr ? static_cast<size_t>(comma - start) : TextLength(start);
      if (length > kDeclarationCapacity - 1) length = kDeclarationCapacity - 1;
      CopyTextN(declaration.get(), start, length);
      declaration.get()[length] = '\0';

      // 11. Evaluated against Version.
      bool unclosed = false;
      DeclarationParts parts;
      const bool counts =
          DeclarationCounts(declaration.get(), length, description->Version, &unclosed, &parts);
      if (counts) ++*count;
      if (observing) ReportDeclaration(lineStart, current, start, length, counts, parts);
      if (unclosed) {
        *status = STATUS_DEF_COUNT_MISMATCH;
        return true;
      }

      if (comma == nullptr) {
        continues = EndsWithComma(start);
        break;
      }
      if (*SkipBlanks(comma + 1) == '\0') {
        continues = true;
        break;
      }
      start = comma + 1;
    }
  }

  // 12. The slots release the scratch buffers.
  return found;
}

}  // namespace torvix
