// Conversion from a reference file: the stored block of the cycle is taken
// from the file and the input's parameter values are merged into its call
// line.  The file is read whole once per conversion and never written here.
#include "reference/reference_lookup.h"

#include "blockgen/cycle_call.h"
#include "reference/reference_scan.h"
#include "text/bounded_text.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/value_list.h"

namespace torvix {

namespace {

// One line of the stored block, the scratch copy of a call line's start and
// the merged call line.
constexpr size_t kBlockLineCapacity = 512;
constexpr size_t kCallCapacity = kCallLineCapacity;
// The result block being built, and the spare bytes of the text handed out.
constexpr size_t kResultCapacity = kBlockCapacity;
constexpr size_t kResultSpare = kTextSpare;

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
        if (CompareNoCase(text, kBlockEndLine) == 0) break;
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
  // 2. The line-by-line search starts at the line from which the cycle's
  //    record is read.
  if (*cursor != nullptr) {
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
  BufferSlot fileText;
  if (ReadWholeFileInto(&fileText, refFile) == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;
  if (fileText.get() == nullptr) return STATUS_DESCRIPTION_FAULTY;

  // 3. The stored block of the cycle.
  const char* cursor = fileText.get();
  StatusCode status = FindReferenceBlock(cycleName, block.get(), &cursor, iEntry);
  if (status != STATUS_OK) return status;

  // 4. Entry value 0: not in the file, or recorded as failed.
  if (*iEntry == 0) return STATUS_DESCRIPTION_FAULTY;

  // 5. The result: every non-empty block line counted and carried over,
  //    the first call line with the input's values merged in.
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

  // 6. A block without a call line is no usable block.
  if (!callMerged) return STATUS_DESCRIPTION_FAULTY;

  // 7. The text handed to the caller.
  BufferSlot handed;
  if (handed.Alloc(out.length() + kResultSpare) != STATUS_OK) {
    *result = nullptr;
    return STATUS_NO_MEMORY;
  }
  CopyText(handed.get(), resultBlock.get());
  *result = handed.Release();
  // 8. Every buffer and the file text are released by their slots.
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
  int j = CountCommasBeforeClose(storedCall);
  ValueFit fit = FitValueList(p, i, t, j, FieldCommas::kAll);

  // 4. The input's values: its first j + 1 when it has more fields than
  //    the stored call, else all of them up to the closing parenthesis of
  //    its value list (whatever follows it is dropped).
  size_t kept = static_cast<size_t>(fit.keptEnd - p);
  if (kept > 0 && !out.Append(p, kept)) return STATUS_TEXT_TOO_LONG;

  // 5. Fewer input fields than stored ones: the stored fields after the
  //    input's, to the end of T, cut before its (j - i + 1)-th "," when
  //    that comes before its first ")".
  if (fit.fill != nullptr) {
    const char* start = fit.fill;
    size_t tailLength = TextLength(start);
    const char* cut = NthComma(start, j - i + 1);
    const char* close = FindChar(start, ')');
    if (cut != nullptr && (close == nullptr || cut < close))
      tailLength = static_cast<size_t>(cut - start);
    if (!out.Append(start, tailLength)) return STATUS_TEXT_TOO_LONG;
  }

  // 6. Close the call when its value list has no closing parenthesis (a
  //    ")" of a nested value or inside a string does not close it).
  const char* mergedValues = merged + prefixLength + 1;
  if (FindValueListClose(mergedValues) == nullptr && !out.Append(")", 1))
    return STATUS_TEXT_TOO_LONG;
  return STATUS_OK;
}

}  // namespace torvix
