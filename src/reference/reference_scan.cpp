// The scan of a reference file's text to the cycle's first line.  A line of
// the text as the search sees it is a run of bytes other than CR, LF and
// the terminator (empty lines are skipped, so every run of line ends only
// separates two lines); the search keeps its first 255 bytes and trims
// them.  The scan judges such lines where they lie, without copying them.
#include "reference/reference_scan.h"

#include <cstring>

#include "platform/platform.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// Returns true for the two line-end bytes.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Returns c with A-Z folded to a-z, as the case-insensitive comparisons do.
unsigned char Folded(char c) { return FoldCase(static_cast<unsigned char>(c)); }

// The text that the search would hold for one line: [begin, end), the
// line's first 255 bytes trimmed at both ends.
struct LineView {
  const char* begin;
  const char* end;
};

// Returns the view of the line that starts at start and ends before
// lineEnd (a line end or the terminator), as ReadSearchLine and TrimBoth
// would leave it.
LineView ViewOf(const char* start, const char* lineEnd) {
  const char* kept = start;
  // The search line keeps at most kSearchLineCapacity - 1 bytes.
  size_t length = static_cast<size_t>(lineEnd - start);
  const char* keptEnd =
      start + (length < kSearchLineCapacity - 1 ? length : kSearchLineCapacity - 1);
  while (kept < keptEnd && IsWhitespace(static_cast<unsigned char>(*kept))) ++kept;
  while (keptEnd > kept && IsWhitespace(static_cast<unsigned char>(keptEnd[-1]))) --keptEnd;
  return LineView{kept, keptEnd};
}

// Returns the view of the line that starts at start; only its first 255
// bytes are looked at.
LineView ViewFrom(const char* start) {
  const char* p = start;
  const char* limit = start + (kSearchLineCapacity - 1);
  while (p < limit && *p != '\0' && !IsLineEnd(*p)) ++p;
  return ViewOf(start, p);
}

// Returns true when view begins with the n bytes of pattern, compared with
// case (foldCase false) or without (foldCase true).
bool ViewStartsWith(LineView view, const char* pattern, size_t n, bool foldCase) {
  if (static_cast<size_t>(view.end - view.begin) < n) return false;
  for (size_t k = 0; k < n; ++k) {
    bool same =
        foldCase ? Folded(view.begin[k]) == Folded(pattern[k]) : view.begin[k] == pattern[k];
    if (!same) return false;
  }
  return true;
}

// Returns true when view is the block's end line (case-insensitive).
bool ViewIsBlockEnd(LineView view) {
  size_t n = sizeof kBlockEndLine - 1;
  return static_cast<size_t>(view.end - view.begin) == n &&
         ViewStartsWith(view, kBlockEndLine, n, true);
}

// Returns true when view opens a block (its first five characters are
// ";NCG#", case-insensitive).
bool ViewIsBlockOpen(LineView view) {
  return ViewStartsWith(view, kBlockOpen, kBlockOpenLength, true);
}

// Returns the last "=" of view when view is an entry line that gives an
// entry value ("iEntr" with case, holding "="), else null.
const char* ViewEntryEquals(LineView view) {
  if (!ViewStartsWith(view, kEntryMarker, kEntryMarkerLength, false)) return nullptr;
  for (const char* p = view.end; p > view.begin; --p) {
    if (p[-1] == '=') return p - 1;
  }
  return nullptr;
}

// Returns true when the text of view before its first "(" (all of it when
// it has none) equals cycleName, ignoring case.
bool ViewNameEquals(LineView view, const char* cycleName) {
  const char* p = view.begin;
  const char* name = cycleName;
  for (; p < view.end && *p != '('; ++p, ++name) {
    if (*name == '\0' || Folded(*p) != Folded(*name)) return false;
  }
  return *name == '\0';
}

// Returns true when the text at place begins with cycleName, ignoring case
// (it stops at the text's terminator, which no name holds): a quick test
// that every line whose name part is the cycle's passes.
bool BeginsWithName(const char* place, const char* cycleName) {
  for (; *cycleName != '\0'; ++place, ++cycleName) {
    if (Folded(*place) != Folded(*cycleName)) return false;
  }
  return true;
}

// Returns the start of the first line in [text, textEnd) whose name part
// equals cycleName, or null.  Such a line begins (after blanks) with the
// name's first character: the text is searched for that character in both
// cases, and each place found is judged only when it begins its line.
const char* FindNameLine(const char* text, const char* textEnd, const char* cycleName) {
  unsigned char first = static_cast<unsigned char>(cycleName[0]);
  char lower = static_cast<char>(Folded(cycleName[0]));
  char upper = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')
                   ? static_cast<char>(lower - 'a' + 'A')
                   : lower;
  // The next place of either case from the search position on (textEnd
  // when there is none), each searched again only once it is passed.
  auto next = [textEnd](const char* from, char c) {
    const char* at = platform::FindByte(from, c, static_cast<size_t>(textEnd - from));
    return at != nullptr ? at : textEnd;
  };
  const char* nextLower = next(text, lower);
  const char* nextUpper = upper != lower ? next(text, upper) : textEnd;
  for (;;) {
    const char* place = nextLower < nextUpper ? nextLower : nextUpper;
    if (place == textEnd) return nullptr;
    // The line's start: back over blanks to a line end or the text start.
    const char* start = place;
    while (start > text && !IsLineEnd(start[-1]) &&
           IsWhitespace(static_cast<unsigned char>(start[-1])))
      --start;
    if ((start == text || IsLineEnd(start[-1])) && BeginsWithName(place, cycleName) &&
        ViewNameEquals(ViewFrom(start), cycleName))
      return start;
    if (place == nextLower) nextLower = next(place + 1, lower);
    if (place == nextUpper) nextUpper = next(place + 1, upper);
  }
}

// Returns true when there is a line before position at (not before text)
// and sets *start and *lineEnd to its bounds.
bool PreviousLine(const char* text, const char* at, const char** start, const char** lineEnd) {
  const char* end = at;
  while (end > text && IsLineEnd(end[-1])) --end;
  if (end == text) return false;
  const char* begin = end;
  while (begin > text && !IsLineEnd(begin[-1])) --begin;
  *start = begin;
  *lineEnd = end;
  return true;
}

}  // namespace

bool SkipToNameLine(const char* cycleName, char* scratch, const char** cursor, int* iEntry) {
  // 1. The text ends at its first terminator; the first line whose name part
  //    is the cycle's is the first one the search could take.  Every line
  //    before it matters only through entry lines, block headers and end
  //    lines.
  const char* text = *cursor;
  const char* textEnd = text + platform::TextLength(text);
  const char* nameLine = FindNameLine(text, textEnd, cycleName);
  if (nameLine == nullptr) {
    *cursor = textEnd;
    return false;
  }

  // 2. Backwards from that line, part by part: a part is what lies between
  //    two end lines (or the text start).  Within a part, the lines before
  //    its first header are outside any block and the header opens the
  //    block that runs to the part's end.  The part of the name line tells
  //    whether it lies in a block (read from its header on); the last entry
  //    line outside blocks before it, in this part or an earlier one, gives
  //    the entry value the search would hold there.
  const char* resume = nameLine;
  const char* entryLine = nullptr;
  const char* partHeader = nullptr;  // the earliest header of the part
  const char* partEntry = nullptr;   // its last entry line before that header
  bool namePart = true;
  const char* at = nameLine;
  const char* start = nullptr;
  const char* lineEnd = nullptr;
  for (;;) {
    bool more = PreviousLine(text, at, &start, &lineEnd);
    LineView view = more ? ViewOf(start, lineEnd) : LineView{text, text};
    if (!more || ViewIsBlockEnd(view)) {
      if (namePart && partHeader != nullptr) resume = partHeader;
      namePart = false;
      if (partEntry != nullptr) {
        entryLine = partEntry;
        break;
      }
      if (!more) break;
      partHeader = nullptr;
    } else if (ViewIsBlockOpen(view)) {
      partHeader = start;
      partEntry = nullptr;
    } else if (partEntry == nullptr && ViewEntryEquals(view) != nullptr) {
      partEntry = start;
    }
    at = start;
  }

  // 3. The entry value of that line, converted from its copy as the search
  //    converts the trimmed line (a cut line's value ends with its 255th
  //    byte).  Without one, iEntry stays as the caller passed it.
  if (entryLine != nullptr) {
    LineView view = ViewFrom(entryLine);
    const char* equals = ViewEntryEquals(view);
    size_t length = static_cast<size_t>(view.end - (equals + 1));  // below the capacity
    std::memcpy(scratch, equals + 1, length);
    scratch[length] = '\0';
    *iEntry = DecimalValue(scratch);
  }
  *cursor = resume;
  return true;
}

}  // namespace torvix
