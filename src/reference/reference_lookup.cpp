// Conversion from a reference file: the stored block of the cycle is taken
// from the file and the input's parameter values are merged into its call
// line.  The file is read whole once per conversion and never written here.
#include "reference/reference_lookup.h"

#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"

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

// Returns the number of "," in text before its first ")" or its end.
int CountFieldSeparators(const char* text) {
  int count = 0;
  for (const char* p = text; *p != '\0' && *p != ')'; ++p) {
    if (*p == ',') ++count;
  }
  return count;
}

// Returns the position of the n-th "," of text (n from 1), or null.
const char* NthComma(const char* text, int n) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ',' && --n == 0) return p;
  }
  return nullptr;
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
  bool found = false;
  // An empty cycle name names no stored cycle; it would match blank lines
  // and take the first line of a block that is no comment as its call.
  if (cycleName[0] == '\0') {
    *iEntry = 0;
    return STATUS_OK;
  }

  // 2. One forward pass over the non-empty lines, each trimmed.  A line of
  //    the cycle's own record that is longer than the search line would be
  //    cut, and a cut line is no usable block: the record is refused below.
  bool cut = false;
  while (ReadSearchLine(line.get(), cursor, &cut) != nullptr) {
    char* text = line.get();
    if (text[0] == '\0') continue;
    TrimBoth(text);

    // 3. An entry line ends a successful search, or gives the entry value
    //    of the record that follows it.
    if (CompareN(text, kEntryMarker, kEntryMarkerLength) == 0) {
      if (found) return STATUS_OK;
      const char* equals = FindLastChar(text, '=');
      if (equals != nullptr) {
        *iEntry = DecimalValue(equals + 1);
        continue;
      }
    }

    // 4. A block header: collect the block up to its end line.
    if (StartsNoCase(text, kBlockOpen, kBlockOpenLength, copy.get())) {
      stored.Restart();
      stored.AppendLine(text);  // one search line always fits an empty block
      // A block that outgrows the buffer or holds a cut line is read to its
      // end all the same; it is refused below only when it is the one
      // searched for.
      bool unfit = cut;
      while (ReadSearchLine(line.get(), cursor, &cut) != nullptr) {
        if (text[0] == '\0') continue;
        if (cut) unfit = true;
        TrimBoth(text);
        if (NamePartEquals(text, cycleName, copy.get())) found = true;
        if (!unfit && !stored.AppendLine(text)) unfit = true;
        if (CompareNoCase(text, kBlockEnd) == 0) break;
      }
      if (found && unfit) {
        stored.Restart();
        *iEntry = 0;
        return STATUS_DESCRIPTION_FAULTY;
      }
      if (found) return STATUS_OK;
      continue;
    }

    // 5. A bare call line (the record of a cycle that failed when the file
    //    was written, NAME()); with the entry value 0 the search ends here.
    if (NamePartEquals(text, cycleName, copy.get())) {
      if (cut) {
        stored.Restart();
        *iEntry = 0;
        return STATUS_DESCRIPTION_FAULTY;
      }
      found = true;
      stored.Restart();
      stored.AppendLine(text);
      if (*iEntry == 0) return STATUS_OK;
    }
  }

  // 6. End of the text.
  if (!found) *iEntry = 0;
  return STATUS_OK;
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

  // 3. i separators in the input, j in the stored call (j + 1 fields).
  int i = CountFieldSeparators(p);
  int j = CountFieldSeparators(storedCall);

  if (i > j) {
    // 4. More input fields than stored ones: the first j + 1 values.
    const char* cut = NthComma(p, j + 1);
    size_t length = cut != nullptr ? static_cast<size_t>(cut - p) : TextLength(p);
    if (!out.Append(p, length)) return STATUS_TEXT_TOO_LONG;
  } else {
    // 5.1 The input's values up to its last ")".
    const char* lastClose = FindLastChar(p, ')');
    size_t length = lastClose != nullptr ? static_cast<size_t>(lastClose - p) : TextLength(p);
    // 5.2 Appended as they are; the last-value flag tells whether the last
    //     input field holds a value.
    bool lastValue = false;
    if (length > 0) {
      if (!out.Append(p, length)) return STATUS_TEXT_TOO_LONG;
      lastValue = p[length - 1] != ',' && p[length - 1] != '(';
    }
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

  // 6. Close the call when nothing closed it.
  if (FindChar(merged, ')') == nullptr && !out.Append(")", 1)) return STATUS_TEXT_TOO_LONG;
  return STATUS_OK;
}

}  // namespace torvix
