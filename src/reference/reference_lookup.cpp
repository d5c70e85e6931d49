// Conversion from a reference file: the stored block of the cycle is taken
// from the file and the input's parameter values are merged into its call
// line.  The file is read whole once per conversion and never written here.
#include "reference/reference_lookup.h"

#include <cstring>

#include "text/acceleration.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/value_list.h"

namespace torvix {

namespace {

// One line of the reference file while it is searched (255 characters; the
// reader skips the rest of a longer line), and its scratch copy.
constexpr size_t kSearchLineCapacity = 256;
// One line of the stored block, the scratch copy of a call line's start and
// the merged call line.
constexpr size_t kBlockLineCapacity = 512;
constexpr size_t kCallCapacity = 512;
// The result block being built, and the spare bytes of the text handed out.
constexpr size_t kResultCapacity = 2048;
constexpr size_t kResultSpare = 10;

// An entry line starts with the first five characters of "iEntry".
const char kEntryMarker[] = "iEntr";
constexpr size_t kEntryMarkerLength = 5;
const char kBlockOpen[] = ";NCG#";
constexpr size_t kBlockOpenLength = 5;
const char kBlockEnd[] = ";#END#*NCG;*RO*;*HD*";

// A text in a buffer of fixed capacity that starts empty and refuses any
// append that would not fit, so that the buffer is never overrun.
class BoundedText {
 public:
  BoundedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
    buffer_[0] = '\0';
  }
  // Returns false, appending nothing, when n more bytes would not fit.
  bool Append(const char* source, size_t n) {
    if (n > capacity_ - 1 - length_) return false;
    for (size_t k = 0; k < n; ++k) buffer_[length_ + k] = source[k];
    length_ += n;
    buffer_[length_] = '\0';
    return true;
  }
  // Returns false, appending nothing, when text and "\n" would not fit.
  bool AppendLine(const char* text) {
    size_t n = TextLength(text);
    if (n + 1 > capacity_ - 1 - length_) return false;
    return Append(text, n) && Append("\n", 1);
  }
  void Restart() {
    length_ = 0;
    buffer_[0] = '\0';
  }
  size_t length() const { return length_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

// Returns true when the first n characters of text equal pattern (of
// length n), ignoring case; scratch holds at least n + 1 bytes.
bool StartsNoCase(const char* text, const char* pattern, size_t n, char* scratch) {
  CopyTextN(scratch, text, n);
  scratch[n] = '\0';
  return CompareNoCase(scratch, pattern) == 0;
}

// Returns true when the text before the first "(" of line (the whole line
// when it has none) equals cycleName, ignoring case; scratch holds at least
// as many bytes as line.
bool NamePartEquals(const char* line, const char* cycleName, char* scratch) {
  CopyText(scratch, line);
  char* open = FindChar(scratch, '(');
  if (open != nullptr) *open = '\0';
  return CompareNoCase(scratch, cycleName) == 0;
}

// Returns line holding the next line at *cursor, read like ReadLine with
// the search capacity, or null at the end of the text; *cut tells whether
// the line was longer than the 255 characters that the search keeps.
char* ReadSearchLine(char* line, const char** cursor, bool* cut) {
  const char* start = *cursor;
  char* read = ReadLine(line, kSearchLineCapacity, cursor);
  *cut = false;
  // A line that filled the buffer was cut when its next byte is neither a
  // line end nor the end of the text (the bytes kept hold no line end).
  if (read != nullptr && TextLength(read) == kSearchLineCapacity - 1) {
    char next = start[kSearchLineCapacity - 1];
    *cut = next != '\0' && next != '\r' && next != '\n';
  }
  return read;
}

// Returns the number of "," in the stored call text before its first ")"
// or its end.
int CountFieldSeparators(const char* text) {
  int count = 0;
  for (const char* p = text; *p != '\0' && *p != ')'; ++p) {
    if (*p == ',') ++count;
  }
  return count;
}

// Returns the position of the n-th "," of the stored text (n from 1), or
// null.
const char* NthComma(const char* text, int n) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ',' && --n == 0) return p;
  }
  return nullptr;
}

// Returns the status of the line-by-line search for the stored block of
// cycleName (not empty) from *cursor on, with stored, line and copy as its
// buffers (line and copy of the search capacity); *iEntry is read and set
// as the search goes, *cursor is left after the last line read.
StatusCode SearchLines(const char* cycleName, BoundedText* stored, char* line, char* copy,
                       const char** cursor, int* iEntry) {
  bool found = false;
  // 1. One forward pass over the non-empty lines, each trimmed.  A line of
  //    the cycle's own record that is longer than the search line would be
  //    cut, and a cut line is no usable block: the record is refused below.
  bool cut = false;
  while (ReadSearchLine(line, cursor, &cut) != nullptr) {
    char* text = line;
    if (text[0] == '\0') continue;
    TrimBoth(text);

    // 2. An entry line ends a successful search, or gives the entry value
    //    of the record that follows it.
    if (CompareN(text, kEntryMarker, kEntryMarkerLength) == 0) {
      if (found) return STATUS_OK;
      const char* equals = FindLastChar(text, '=');
      if (equals != nullptr) {
        *iEntry = DecimalValue(equals + 1);
        continue;
      }
    }

    // 3. A block header: collect the block up to its end line.
    if (StartsNoCase(text, kBlockOpen, kBlockOpenLength, copy)) {
      stored->Restart();
      stored->AppendLine(text);  // one search line always fits an empty block
      // A block that outgrows the buffer or holds a cut line is read to its
      // end all the same; it is refused below only when it is the one
      // searched for.
      bool unfit = cut;
      while (ReadSearchLine(line, cursor, &cut) != nullptr) {
        if (text[0] == '\0') continue;
        if (cut) unfit = true;
        TrimBoth(text);
        if (NamePartEquals(text, cycleName, copy)) found = true;
        if (!unfit && !stored->AppendLine(text)) unfit = true;
        if (CompareNoCase(text, kBlockEnd) == 0) break;
      }
      if (found && unfit) {
        stored->Restart();
        *iEntry = 0;
        return STATUS_DESCRIPTION_FAULTY;
      }
      if (found) return STATUS_OK;
      continue;
    }

    // 4. A bare call line (the record of a cycle that failed when the file
    //    was written, NAME()); with the entry value 0 the search ends here.
    if (NamePartEquals(text, cycleName, copy)) {
      if (cut) {
        stored->Restart();
        *iEntry = 0;
        return STATUS_DESCRIPTION_FAULTY;
      }
      found = true;
      stored->Restart();
      stored->AppendLine(text);
      if (*iEntry == 0) return STATUS_OK;
    }
  }

  // 5. End of the text.  Without a usable block the buffer is left empty
  //    rather than holding the last block of another cycle that was read.
  if (!found) {
    stored->Restart();
    *iEntry = 0;
  }
  return STATUS_OK;
}

// ---------------------------------------------------------------------------
// The scan to the cycle's first line.  A line of the text as the search
// sees it is a run of bytes other than CR, LF and the terminator (empty
// lines are skipped, so every run of line ends only separates two lines);
// the search keeps its first 255 bytes and trims them.  The scan judges
// such lines where they lie, without copying them.

// Returns true for the two line-end bytes.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Returns c with A-Z folded to a-z, as the case-insensitive comparisons do.
unsigned char Folded(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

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
  size_t n = sizeof kBlockEnd - 1;
  return static_cast<size_t>(view.end - view.begin) == n &&
         ViewStartsWith(view, kBlockEnd, n, true);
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
    const void* at = std::memchr(from, c, static_cast<size_t>(textEnd - from));
    return at != nullptr ? static_cast<const char*>(at) : textEnd;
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

// Moves *cursor to the line from which the line-by-line search reads the
// cycle's record and sets *iEntry as the lines before it would have; false,
// with *cursor at the text's end, when no line of the text carries the
// cycle's name, so that the search would find nothing.  scratch holds
// kSearchLineCapacity bytes.
bool SkipToNameLine(const char* cycleName, char* scratch, const char** cursor, int* iEntry) {
  // 1. The text ends at its first terminator; the first line whose name part
  //    is the cycle's is the first one the search could take.  Every line
  //    before it matters only through entry lines, block headers and end
  //    lines.
  const char* text = *cursor;
  const char* textEnd = text + TextLength(text);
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

}  // namespace

StatusCode FindReferenceBlock(const char* cycleName, char* block, const char** cursor,
                              int* iEntry) {
  // 1. An empty block and the line buffers.  iEntry is not reset: a block
  //    without an entry line of its own keeps the value the caller passed.
  BoundedText stored(block, kReferenceBlockCapacity);
  BufferSlot line;
  BufferSlot copy;
  if (line.Alloc(kSearchLineCapacity) != STATUS_OK ||
      copy.Alloc(kSearchLineCapacity) != STATUS_OK) {
    *iEntry = 0;
    return STATUS_NO_MEMORY;
  }
  // An empty cycle name names no stored cycle; it would match blank lines
  // and take the first line of a block that is no comment as its call.
  if (cycleName[0] == '\0') {
    *iEntry = 0;
    return STATUS_OK;
  }
  // 2. With the scan on, the line-by-line search starts at the line from
  //    which the cycle's record is read; without it, at the cursor.
  if (AccelerationEnabled.referenceScan && *cursor != nullptr) {
    if (!SkipToNameLine(cycleName, copy.get(), cursor, iEntry)) {
      *iEntry = 0;
      return STATUS_OK;
    }
  }
  return SearchLines(cycleName, &stored, line.get(), copy.get(), cursor, iEntry);
}

StatusCode ConvertFromReference(const char* refFile, char* callText, const char* cycleName,
                                char** result, int* iEntry, int* lineCount) {
  if (callText == nullptr || cycleName == nullptr || result == nullptr || iEntry == nullptr ||
      lineCount == nullptr)
    return STATUS_BAD_ARGUMENT;

  // 1. Working buffers.
  BufferSlot blockLine;
  BufferSlot merged;
  BufferSlot callStart;
  BufferSlot resultBlock;
  BufferSlot block;
  if (blockLine.Alloc(kBlockLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (merged.Alloc(kCallCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (callStart.Alloc(kCallCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (resultBlock.Alloc(kResultCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (block.Alloc(kReferenceBlockCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 2. The reference file.  No memory for its text is a memory failure
  //    like any other (837); whatever else keeps it from being read
  //    (missing, empty, unreadable) leaves no usable block.
  StatusCode readStatus = STATUS_OK;
  BufferSlot fileText;
  *fileText.slot() = ReadWholeFile(&readStatus, refFile);
  if (readStatus == STATUS_FILE_BUFFER_FAILED) return STATUS_NO_MEMORY;
  if (fileText.get() == nullptr) return STATUS_DESCRIPTION_FAULTY;

  // 3. The stored block of the cycle.
  const char* cursor = fileText.get();
  StatusCode status = FindReferenceBlock(cycleName, block.get(), &cursor, iEntry);
  if (status != STATUS_OK) return status;

  // 4. Entry value 0: not in the file, or recorded as failed.
  if (*iEntry == 0) return STATUS_DESCRIPTION_FAULTY;

  // 5.-6. The result: every non-empty block line counted and carried over,
  //       the first call line with the input's values merged in.
  BoundedText out(resultBlock.get(), kResultCapacity);
  size_t nameLength = TextLength(cycleName);
  bool callMerged = false;
  cursor = block.get();
  while (ReadLine(blockLine.get(), kBlockLineCapacity, &cursor) != nullptr) {
    char* text = blockLine.get();
    if (text[0] == '\0') continue;
    ++*lineCount;
    TrimBoth(text);
    const char* carried = text;
    // A name longer than the scratch copy can start no block line.
    bool isCall = text[0] != ';' && !callMerged && nameLength < kCallCapacity &&
                  StartsNoCase(text, cycleName, nameLength, callStart.get());
    if (isCall) {
      status = MergeCallParameters(text, callText, merged.get(), kCallCapacity);
      if (status != STATUS_OK) return status;
      carried = merged.get();
      callMerged = true;
    }
    // A result block over 2047 bytes is refused, never cut.  (A stored
    // block that does not fit was refused by the search already.)
    if (!out.AppendLine(carried)) return STATUS_TEXT_TOO_LONG;
  }

  // 7. A block without a call line is no usable block.
  if (!callMerged) return STATUS_DESCRIPTION_FAULTY;

  // 8. The text handed to the caller.
  BufferSlot handed;
  if (handed.Alloc(out.length() + kResultSpare) != STATUS_OK) {
    *result = nullptr;
    return STATUS_NO_MEMORY;
  }
  CopyText(handed.get(), resultBlock.get());
  *result = handed.Release();
  // 9. Every buffer and the file text are released by their slots.
  return STATUS_OK;
}

StatusCode MergeCallParameters(const char* storedCall, const char* callText, char* merged,
                               size_t mergedCapacity) {
  if (storedCall == nullptr || callText == nullptr || merged == nullptr || mergedCapacity == 0)
    return STATUS_DESCRIPTION_FAULTY;
  // Every append below refuses what would not fit: a merged call over
  // mergedCapacity - 1 characters is refused, never cut.
  BoundedText out(merged, mergedCapacity);

  // 1. The input's own prefix (block number and cycle name) and "("; P is
  //    the input's parameter text.  A call text without "(" counts as a
  //    prefix with no parameters.
  const char* open = FindChar(callText, '(');
  size_t prefixLength =
      open != nullptr ? static_cast<size_t>(open - callText) : TextLength(callText);
  const char* p = open != nullptr ? open + 1 : callText + prefixLength;
  if (!out.Append(callText, prefixLength) || !out.Append("(", 1)) return STATUS_TEXT_TOO_LONG;

  // 2. T: the stored call's text after its first "(".
  const char* storedOpen = FindChar(storedCall, '(');
  const char* t = storedOpen != nullptr ? storedOpen + 1 : storedCall + TextLength(storedCall);

  // 3. i separators in the input's value list (a comma inside a string or
  //    a nested parenthesis separates nothing), j in the stored call (j + 1
  //    fields; the stored call keeps the plain rule: every comma before its
  //    first ")").
  int i = CountValueSeparators(p);
  int j = CountFieldSeparators(storedCall);

  if (i > j) {
    // 4. More input fields than stored ones: the first j + 1 values.
    const char* cut = FindValueSeparator(p, j + 1);
    size_t length = cut != nullptr ? static_cast<size_t>(cut - p) : TextLength(p);
    if (!out.Append(p, length)) return STATUS_TEXT_TOO_LONG;
  } else {
    // 5.1 The input's values up to the closing parenthesis of its value
    //     list; whatever follows it is dropped.
    const char* listClose = FindValueListClose(p);
    size_t length = listClose != nullptr ? static_cast<size_t>(listClose - p) : TextLength(p);
    // 5.2 Appended as they are; the last-value flag tells whether the last
    //     input field holds a value.
    bool lastValue = LastValuePresent(p);
    if (length > 0 && !out.Append(p, length)) return STATUS_TEXT_TOO_LONG;
    // 5.3 i = j: the input's fields are complete.
    // 5.4 i < j: the stored fields after the input's.
    if (i < j) {
      // The tail starts after the i-th "," of T (all of T for i = 0 or
      // when T has fewer); after a last input value it starts at the next
      // "," so that the stored value of that field is not repeated.
      const char* start = t;
      if (i > 0) {
        const char* comma = NthComma(t, i);
        if (comma != nullptr) start = comma + 1;
      }
      if (lastValue) {
        const char* comma = FindChar(start, ',');
        if (comma != nullptr) start = comma;
      }
      // It runs to the end of T, cut before its (j - i + 1)-th "," when that
      // comes before its first ")".
      size_t tailLength = TextLength(start);
      const char* cut = NthComma(start, j - i + 1);
      const char* close = FindChar(start, ')');
      if (cut != nullptr && (close == nullptr || cut < close))
        tailLength = static_cast<size_t>(cut - start);
      if (!out.Append(start, tailLength)) return STATUS_TEXT_TOO_LONG;
    }
  }

  // 6. Close the call when its value list has no closing parenthesis (a
  //    ")" of a nested value or inside a string does not close it).
  const char* mergedValues = merged + prefixLength + 1;
  if (FindValueListClose(mergedValues) == nullptr && !out.Append(")", 1))
    return STATUS_TEXT_TOO_LONG;
  return STATUS_OK;
}

}  // namespace torvix
