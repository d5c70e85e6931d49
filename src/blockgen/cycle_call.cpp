// The cycle call line of a cycle-support block, built from the template line
// in the OUTPUT block of the cycle's mask-definition file.
#include "blockgen/cycle_call.h"

#include <cstdio>

#include "blockgen/def_count.h"
#include "blockgen/mask_cache.h"
#include "blockgen/mask_marker_index.h"
#include "text/acceleration.h"
#include "text/bounded_text.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/value_list.h"
#include "trace/trace.h"

namespace torvix {

namespace {

// Scratch buffers of one call, terminator included.
constexpr size_t kHeaderCapacity = 256;  // header text and alternative header text
constexpr size_t kCallNameCapacity = 128;
constexpr size_t kCallCopyCapacity = kCallLineCapacity;
constexpr size_t kTemplateCapacity = 512;  // template text, later the trace message
constexpr size_t kMaskLineCapacity = 512;
constexpr size_t kMaskPathCapacity = 256;

const char kEndOutput[] = "END_OUTPUT";
// Empty values of a string parameter.
const char kEmptyString[] = "\"\"";
const char kEmptyStringAndComma[] = "\"\",";
// A piece with this many double quotes or more is a string parameter.
constexpr int kStringPieceQuotes = 3;

// The two operations share every step; where they differ the variant says.
enum class CallVariant { kEmpty, kValue };

// Everything one call obtains.  The slots release the buffers, and the
// mask-file text unless the cache took it, on every way out.
struct CallWork {
  BufferSlot header, alternative, callName, callCopy, templateText, line, path;
  BufferSlot marker;           // the mask marker, while the walk tests for it first
  BufferSlot ownText;          // the mask-file text while this call owns it
  const char* text = nullptr;  // the text walked: ownText or the cache's
  bool defDone = false;
  bool headerFound = false;
  bool templateDone = false;
  int defCount = 0;
  int inputCommas = 0;     // k: separators of the input's value list
  int templateCommas = 0;  // m: commas of the template lines processed
};

// Returns true when more was appended to the call line; false, with the
// call line unchanged, when the result would exceed 511 characters.  A call
// line is never cut to make room.
bool AppendToCallLine(char* callLine, const char* more) {
  return BoundedText::Continuing(callLine, kCallLineCapacity).Append(more);
}

// Returns true when the piece [begin, end) holds three or more double
// quotes, which makes it a string parameter.
bool IsStringPiece(const char* begin, const char* end) {
  int quotes = 0;
  for (const char* p = begin; p < end; ++p)
    if (*p == '"') ++quotes;
  return quotes >= kStringPieceQuotes;
}

// Returns 0 after appending the empty value of every piece of the
// parameter text to the call line, each piece but the last followed by a
// comma; STATUS_TEXT_TOO_LONG when the call line would not hold them.
StatusCode AppendEmptyValues(char* callLine, const char* parameters) {
  const char* piece = parameters;
  for (const char* comma = FindChar(piece, ','); comma != nullptr; comma = FindChar(piece, ',')) {
    if (!AppendToCallLine(callLine, IsStringPiece(piece, comma) ? kEmptyStringAndComma : ","))
      return STATUS_TEXT_TOO_LONG;
    piece = comma + 1;
  }
  // The last piece ends at its first ')'.
  const char* close = FindChar(piece, ')');
  const char* end = close != nullptr ? close : piece + TextLength(piece);
  if (IsStringPiece(piece, end) && !AppendToCallLine(callLine, kEmptyString))
    return STATUS_TEXT_TOO_LONG;
  return STATUS_OK;
}

// Returns the text after the k-th comma of parameters, counting only the
// commas before its first ')'; the whole text for k 0 or fewer commas.
const char* AfterComma(const char* parameters, int k) {
  if (k <= 0) return parameters;
  int seen = 0;
  for (const char* p = parameters; *p != '\0' && *p != ')'; ++p)
    if (*p == ',' && ++seen == k) return p + 1;
  return parameters;
}

// Returns the input's value list in the call line: the text after its
// first '('; the empty text at the end when it has none.
char* ValueListOf(char* callLine) {
  char* open = FindChar(callLine, '(');
  return open != nullptr ? open + 1 : callLine + TextLength(callLine);
}

// Cuts the call line before the n-th separator of its value list.
void CutBeforeSeparator(char* callLine, int n) {
  char* values = ValueListOf(callLine);
  const char* separator = FindValueSeparator(values, n);
  if (separator != nullptr) values[separator - values] = '\0';
}

// Returns 0 after merging one template line into the call line of the
// value variant; *appended tells whether empty values were added, after
// which a further template line of the block is merged as well.
StatusCode MergeValues(CallWork* work, char* callLine, const char* parameters, bool* appended) {
  *appended = false;
  work->templateCommas += CountCommasBeforeClose(parameters);
  int k = work->inputCommas;
  int m = work->templateCommas;

  // More values than the template has parameters: the surplus goes.  A
  // comma inside a string or a nested parenthesis separates nothing.
  if (k > m) {
    CutBeforeSeparator(callLine, m + 1);
    return STATUS_OK;
  }
  // Exactly as many: the call line stays.
  if (k == m) return STATUS_OK;

  // Fewer: the template's parameters after the k-th one are added empty.
  // When the call line's last value is present, that value fills the k-th
  // parameter, so its piece is passed over up to the next comma.
  const char* rest = AfterComma(parameters, k);
  if (LastValuePresent(ValueListOf(callLine))) {
    const char* comma = FindChar(rest, ',');
    if (comma != nullptr) rest = comma;
  }
  *appended = true;
  return AppendEmptyValues(callLine, rest);
}

// Returns 0 after building the call name into work->callName from the
// first 127 characters of the call line: the word before their first '('
// that follows the last whitespace byte (a tab separates words like a
// blank), without a leading '/' and its digits and then without a leading
// N, n or ':' and its digits, followed by "(" when the '(' lies within
// those 127 characters.
StatusCode BuildCallName(CallWork* work, const char* callLine) {
  // Cut: the name is taken from the call line's first 127 characters; a
  // '(' beyond them is not part of the name, which then only gets looser as
  // a search key (the template text is still read in full from the line).
  size_t copied = TextLength(callLine);
  if (copied > kCallNameCapacity - 1) copied = kCallNameCapacity - 1;
  const char* limit = callLine + copied;
  const char* open = callLine;
  while (open < limit && *open != '(') ++open;
  bool hasOpen = open < limit;
  const char* end = open;
  const char* start = callLine;
  for (const char* p = callLine; p < end; ++p)
    if (IsWhitespace(static_cast<unsigned char>(*p))) start = p + 1;
  if (start < end && *start == '/') {
    ++start;
    while (start < end && IsDigit(static_cast<unsigned char>(*start))) ++start;
  }
  if (start < end && (*start == 'N' || *start == 'n' || *start == ':')) {
    ++start;
    while (start < end && IsDigit(static_cast<unsigned char>(*start))) ++start;
  }
  // The word holds no whitespace, so trimming it changes nothing.  With its
  // '(' it holds at most 127 characters, since both lie within the first
  // 127 characters of the call line.
  size_t length = static_cast<size_t>(end - start);
  char* name = work->callName.get();
  CopyTextN(name, start, length);
  name[length] = '\0';
  if (hasOpen) AppendText(name, "(");
  return STATUS_OK;
}

// Returns 0 after the block scan behind a header line, with *finished set
// when the call line is complete (or the text has ended).
StatusCode ScanBlock(CallVariant variant, CallWork* work, char* callLine, const char** cursor,
                     bool* finished) {
  *finished = false;
  StatusCode status = BuildCallName(work, callLine);
  if (status != STATUS_OK) return status;
  const char* callName = work->callName.get();
  char* line = work->line.get();
  char* templateText = work->templateText.get();

  // Cut: a block line keeps its first 511 characters.
  while (ReadLine(line, kMaskLineCapacity, cursor) != nullptr) {
    if (line[0] == '\0') continue;
    TrimBoth(UpperCase(line));
    if (line[0] == '\0' || line[0] == ';') continue;

    const char* name = FindText(line, callName);
    if (name != nullptr) {
      // A template line: its text from the call name on, compacted and cut
      // before a ';'; the parameters follow its first '('.
      FillMem(templateText, 0, kTemplateCapacity);
      const char* from = name;
      ReadCompactLine(templateText, kTemplateCapacity, &from);
      const char* open = FindChar(templateText, '(');
      const char* parameters = open != nullptr ? open + 1 : templateText + TextLength(templateText);
      work->templateDone = true;
      if (variant == CallVariant::kEmpty) {
        status = AppendEmptyValues(callLine, parameters);
        if (status != STATUS_OK) return status;
        continue;
      }
      bool appended = false;
      status = MergeValues(work, callLine, parameters, &appended);
      if (status != STATUS_OK) return status;
      if (!appended) {
        *finished = true;
        return STATUS_OK;
      }
      continue;
    }

    if (FindText(line, kEndOutput) != nullptr) {
      *finished = work->templateDone;
      return STATUS_OK;
    }
  }
  *finished = true;
  return STATUS_OK;
}

// Returns 0 after starting the call line from the call text: up to and
// including its first '(' for the empty variant (which needs "()"), the
// whole text for the value variant, whose k is counted here.
StatusCode StartCallLine(CallVariant variant, CallWork* work, char* callLine,
                         const char* callText) {
  // A call text over 511 characters would give a call line over 511: it is
  // refused, never cut.
  if (TextLength(callText) > kCallCopyCapacity - 1) return STATUS_TEXT_TOO_LONG;
  char* copy = CopyText(work->callCopy.get(), callText);
  char* open = FindChar(copy, '(');
  if (open == nullptr) return STATUS_MASK_NOT_FOUND;
  if (variant == CallVariant::kEmpty) {
    if (open[1] != ')') return STATUS_MASK_NOT_FOUND;
    open[1] = '\0';
    CopyText(callLine, copy);
    return STATUS_OK;
  }
  work->inputCommas = CountValueSeparators(open + 1);
  CopyText(callLine, copy);
  return STATUS_OK;
}

// Returns 0 after writing the mask-file path: data root\Dir\Dname, or
// ..\dh\Dir\Dname for an empty data root.  A path over 255 characters
// names no file the library can open, so it ends the call with
// STATUS_MASK_NOT_FOUND, as a missing file does; the path buffer then holds
// its first 255 characters for the trace.
StatusCode BuildMaskPath(char* path, const char* dataRoot, const CycleDescription* description) {
  int written;
  if (dataRoot[0] != '\0')
    written = std::snprintf(path, kMaskPathCapacity, "%s%s%s%s%s", dataRoot, "\\", description->Dir,
                            "\\", description->Dname);
  else
    written = std::snprintf(path, kMaskPathCapacity, "..%sdh%s%s%s%s", "\\", "\\", description->Dir,
                            "\\", description->Dname);
  if (written < 0 || static_cast<size_t>(written) > kMaskPathCapacity - 1)
    return STATUS_MASK_NOT_FOUND;
  return STATUS_OK;
}

// Returns 0 once work->text holds the mask-file text: the cached one when
// the empty variant runs during reference generation and the cache holds
// this path, otherwise the file read now (and cached in that case).
StatusCode ObtainMaskText(CallVariant variant, CallWork* work) {
  const char* path = work->path.get();
  bool caching = variant == CallVariant::kEmpty && RefGenActive != 0;
  if (caching && MaskFileCache.count > 0) {
    const MaskCacheEntry& entry = MaskFileCache.entries[0];
    // An entry left empty by a failed CacheMaskFile never matches.
    if (entry.path != nullptr && entry.text != nullptr && CompareNoCase(entry.path, path) == 0) {
      work->text = entry.text;
      return STATUS_OK;
    }
    ReleaseMaskFileCache();
  }

  // No text means no mask, except when memory for the text was missing:
  // that is reported as what it is, 837, not as a faulty configuration.
  if (ReadWholeFileInto(&work->ownText, path) == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;
  if (work->ownText.get() == nullptr) return STATUS_MASK_NOT_FOUND;
  work->text = work->ownText.get();

  if (caching && MaskFileCache.count == 0) {
    if (CacheMaskFile(0, path, work->ownText.get()) != STATUS_OK) return STATUS_NO_MEMORY;
    work->ownText.Release();  // the cache owns the text from now on
  }
  return STATUS_OK;
}

// Writes the header texts: OUTPUT(Output,Version), or for Version 0
// OUTPUT(Output) and the alternative OUTPUT(Output,0); both compacted.
void BuildHeaderTexts(CallWork* work, const CycleDescription* description) {
  char* scratch = work->line.get();
  const char* cursor = scratch;
  if (description->Version != 0) {
    std::snprintf(scratch, kMaskLineCapacity, "OUTPUT(%s,%d)", description->Output,
                  description->Version);
    ReadCompactLine(work->header.get(), kHeaderCapacity, &cursor);
    return;
  }
  std::snprintf(scratch, kMaskLineCapacity, "OUTPUT(%s,%d)", description->Output, 0);
  ReadCompactLine(work->alternative.get(), kHeaderCapacity, &cursor);
  FillMem(scratch, 0, kMaskLineCapacity);
  std::snprintf(scratch, kMaskLineCapacity, "OUTPUT(%s)", description->Output);
  cursor = scratch;
  ReadCompactLine(work->header.get(), kHeaderCapacity, &cursor);
}

// Returns true when the line holds the header text, or for Version 0 the
// alternative header text.
bool IsHeaderLine(const CallWork* work, const char* line, int version) {
  if (FindText(line, work->header.get()) != nullptr) return true;
  return version == 0 && FindText(line, work->alternative.get()) != nullptr;
}

// Returns 0 with *marker holding the mask marker that CountDefVariables
// looks for, or null when the search for it is switched off; 837 when its
// buffer cannot be had.  The line buffer serves as scratch; it is not in
// use yet.
StatusCode PrepareMarker(CallWork* work, const CycleDescription* description, const char** marker) {
  *marker = nullptr;
  if (!AccelerationEnabled.markerPrecheck || description->Mname == nullptr) return STATUS_OK;
  if (work->marker.Alloc(kMaskMarkerCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  static_assert(kMaskLineCapacity >= kMaskMarkerScratchCapacity, "line buffer serves as scratch");
  *marker = BuildMaskMarker(description->Mname, work->marker.get(), work->line.get());
  // The marker positions of a held mask file.
  return IndexHeldMaskMarkers(work->text);
}

// Returns true when the upper-cased text at p holds marker.
bool FoldedMarkerAt(const char* p, const char* marker) {
  size_t i = 0;
  for (; marker[i] != '\0'; ++i) {
    char c = p[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != marker[i]) break;  // also at the text's terminator
  }
  return marker[i] == '\0';
}

// Returns the first position at or after from where the upper-cased text
// holds marker, which begins with kMaskMarkerStart: such a position holds
// that start in either case of its letter, so only those are compared.
const char* FindFoldedMarkStart(const char* from, const char* marker) {
  static const char kLowerStart[] = "//m(";
  const char* upper = FindText(from, kMaskMarkerStart);
  const char* lower = FindText(from, kLowerStart);
  for (;;) {
    const char* p = upper == nullptr ? lower : lower == nullptr || upper < lower ? upper : lower;
    if (p == nullptr) return nullptr;
    if (FoldedMarkerAt(p, marker)) return p;
    if (p == upper)
      upper = FindText(p + 1, kMaskMarkerStart);
    else
      lower = FindText(p + 1, kLowerStart);
  }
}

// Returns the first position at or after from where the text holds the
// marker; with folded set, where the text upper-cased (a-z only) holds it.
// Null when there is none before the text's terminator.
const char* FindMarker(const char* text, const char* from, const char* marker, bool folded) {
  const char* indexed = nullptr;
  if (!folded && FindIndexedMarker(text, from, marker, &indexed)) return indexed;
  if (!folded) return FindText(from, marker);
  if (AccelerationEnabled.markerHeadSearch && BeginsWithMarkerStart(marker))
    return FindFoldedMarkStart(from, marker);
  // Candidates start with the marker's first byte; one that is not a
  // capital letter is found by a plain search.
  char first = marker[0];
  bool capital = first >= 'A' && first <= 'Z';
  for (const char* p = from;; ++p) {
    if (!capital) p = FindChar(p, first);
    if (p == nullptr || *p == '\0') return nullptr;
    if (FoldedMarkerAt(p, marker)) return p;
  }
}

// Returns the start of the first line at or after cursor (a line start)
// whose first 511 bytes hold the marker as the walk would see it, or the
// end of the text when no line does.  The lines passed over hold no
// marker, so the walk would only have read them.
const char* NextMarkerLine(const char* text, const char* cursor, const char* marker, bool folded) {
  size_t markerLength = TextLength(marker);
  for (const char* from = cursor;;) {
    const char* hit = FindMarker(text, from, marker, folded);
    if (hit == nullptr) return cursor + TextLength(cursor);
    // A line holds no CR or LF, so it starts after the last one before it.
    const char* lineStart = hit;
    while (lineStart > cursor && lineStart[-1] != '\r' && lineStart[-1] != '\n') --lineStart;
    // Cut: the walk reads a line's first 511 bytes only.
    if (static_cast<size_t>(hit - lineStart) + markerLength <= kMaskLineCapacity - 1)
      return lineStart;
    from = hit + 1;
  }
}

// Returns the status of one call, all steps but the trace.
StatusCode RunCycleCall(CallVariant variant, CallWork* work, const char* dataRoot, char* callLine,
                        const char* callText, const CycleDescription* description) {
  // 1. Scratch buffers, in this order.
  if (work->header.Alloc(kHeaderCapacity) != STATUS_OK ||
      work->alternative.Alloc(kHeaderCapacity) != STATUS_OK ||
      work->callName.Alloc(kCallNameCapacity) != STATUS_OK ||
      work->callCopy.Alloc(kCallCopyCapacity) != STATUS_OK ||
      work->templateText.Alloc(kTemplateCapacity) != STATUS_OK ||
      work->line.Alloc(kMaskLineCapacity) != STATUS_OK ||
      work->path.Alloc(kMaskPathCapacity) != STATUS_OK)
    return STATUS_NO_MEMORY;

  // 2. The start of the call line.
  callLine[0] = '\0';
  StatusCode status = StartCallLine(variant, work, callLine, callText);
  if (status != STATUS_OK) return status;

  // 3. The mask-file text.
  status = BuildMaskPath(work->path.get(), dataRoot, description);
  if (status != STATUS_OK) return status;
  status = ObtainMaskText(variant, work);
  if (status != STATUS_OK) return status;

  // 4. The value variant drops the closing parenthesis of the input's
  //    value list and what follows it.
  if (variant == CallVariant::kValue) {
    char* values = ValueListOf(callLine);
    const char* close = FindValueListClose(values);
    if (close != nullptr) values[close - values] = '\0';
  }

  // 5. The header texts.
  BuildHeaderTexts(work, description);

  // 6. The walk: first the mask definition, then OUTPUT headers.  Cut: a
  //    line keeps its first 511 characters.  Until the DEF count is done,
  //    lines without the mask marker give nothing, so the walk goes
  //    straight to the next line that holds it.
  const char* marker = nullptr;
  status = PrepareMarker(work, description, &marker);
  if (status != STATUS_OK) return status;
  const char* cursor = work->text;
  char* line = work->line.get();
  for (;;) {
    if (!work->defDone && marker != nullptr)
      cursor = NextMarkerLine(work->text, cursor, marker, variant == CallVariant::kValue);
    if (ReadLine(line, kMaskLineCapacity, &cursor) == nullptr) break;
    if (line[0] == '\0') continue;
    if (variant == CallVariant::kValue) UpperCase(line);
    TrimBoth(line);
    if (line[0] == '\0' || line[0] == ';') continue;

    if (!work->defDone) {
      if (marker != nullptr && FindText(line, marker) == nullptr) continue;
      StatusCode defStatus = STATUS_OK;
      if (CountDefVariables(&defStatus, line, &cursor, description, &work->defCount)) {
        work->defDone = true;
        if (work->defCount != description->Anzp) return STATUS_DEF_COUNT_MISMATCH;
      }
      if (defStatus != STATUS_OK) return defStatus;
      continue;
    }

    if (!IsHeaderLine(work, line, description->Version)) continue;
    // 7. The block scan; a block without the call line sends the walk on.
    work->headerFound = true;
    bool finished = false;
    status = ScanBlock(variant, work, callLine, &cursor, &finished);
    if (status != STATUS_OK) return status;
    if (finished) break;
  }

  // 10. Finish: the closing ')' goes on whatever the outcome, then the
  //     outcome.  A ')' that no longer fits refuses only a call line that
  //     would otherwise be complete.
  bool closed = AppendToCallLine(callLine, ")");
  if (!work->defDone) return STATUS_MASK_NOT_FOUND;
  if (!work->headerFound) return STATUS_OUTPUT_BLOCK_NOT_FOUND;
  if (!work->templateDone) return STATUS_CALL_LINE_NOT_FOUND;
  if (!closed) return STATUS_TEXT_TOO_LONG;
  return STATUS_OK;
}

// Writes the trace entry for the outcome of one call.  Messages are
// formatted into the template buffer; cut: a message keeps its first 511
// characters.
void TraceCycleCall(StatusCode status, CallWork* work, const char* callLine,
                    const CycleDescription* description) {
  char* message = work->templateText.get();
  const char* path = work->path.get() != nullptr ? work->path.get() : "";
  if (status == STATUS_NO_MEMORY) {
    TraceEntry(kTraceNoMemoryText);
    return;
  }
  if (message == nullptr) return;
  switch (status) {
    case STATUS_OK:
      TraceEntry(callLine, " gefunden in Datei ", path);
      return;
    case STATUS_OUTPUT_BLOCK_NOT_FOUND:
      if (description->Version != 0)
        std::snprintf(message, kTemplateCapacity, "%s in Datei %s nicht gefunden",
                      work->header.get(), path);
      else
        std::snprintf(message, kTemplateCapacity, "%s oder %s in Datei %s nicht gefunden",
                      work->header.get(), work->alternative.get(), path);
      TraceEntry(message);
      return;
    case STATUS_CALL_LINE_NOT_FOUND:
      std::snprintf(message, kTemplateCapacity, "%s nicht gefunden in Datei %s",
                    work->callName.get(), path);
      TraceEntry(message);
      return;
    case STATUS_DEF_COUNT_MISMATCH:
      std::snprintf(message, kTemplateCapacity, "====> ERROR: Anzahl DEF Variablen in %s = %d",
                    path, work->defCount);
      TraceEntry(message);
      std::snprintf(message, kTemplateCapacity,
                    "====> ERROR: Anzahl Param Variablen in *.ini Anzp = %d", description->Anzp);
      TraceEntry(message);
      return;
    case STATUS_MASK_NOT_FOUND:
      std::snprintf(message, kTemplateCapacity,
                    "====> ERROR: Maskendefinition %s in %s nicht gefunden", description->Mname,
                    path);
      TraceEntry(message);
      return;
    default:
      // STATUS_TEXT_TOO_LONG has no entry here; the conversion's own record
      // shows the status.
      return;
  }
}

// Returns the status of one call of either variant, with its trace entry.
StatusCode BuildCycleCall(CallVariant variant, const char* dataRoot, char* callLine,
                          const char* callText, const CycleDescription* description) {
  if (callLine == nullptr || callText == nullptr || description == nullptr)
    return STATUS_BAD_ARGUMENT;
  if (dataRoot == nullptr) dataRoot = "";
  CallWork work;
  StatusCode status = RunCycleCall(variant, &work, dataRoot, callLine, callText, description);
  // 11. The trace, then the slots release everything but a cached text.
  if (TraceEnabled != 0) TraceCycleCall(status, &work, callLine, description);
  return status;
}

}  // namespace

StatusCode BuildEmptyCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description) {
  return BuildCycleCall(CallVariant::kEmpty, dataRoot, callLine, callText, description);
}

StatusCode BuildValueCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description) {
  return BuildCycleCall(CallVariant::kValue, dataRoot, callLine, callText, description);
}

}  // namespace torvix
