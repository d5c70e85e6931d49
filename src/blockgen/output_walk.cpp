// The walk through the mask-definition file: the mask definition first,
// then the OUTPUT headers and the template lines of their blocks.
#include "blockgen/output_walk.h"

#include "blockgen/call_line.h"
#include "blockgen/def_count.h"
#include "blockgen/marker_search.h"
#include "blockgen/output_search.h"
#include "text/bounded_text.h"
#include "text/line_reader.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"
#include "trace/trace.h"

namespace torvix {

namespace {

// Returns true when the line holds the header text, or for Version 0 the
// alternative header text.
bool IsHeaderLine(const CallWork* work, const char* line, int version) {
  if (FindText(line, work->header.get()) != nullptr) return true;
  return version == 0 && FindText(line, work->alternative.get()) != nullptr;
}

// Builds the call name into work->callName from the first 127 characters
// of the call line: the word before their first '(' that follows the last
// whitespace byte (a tab separates words like a blank), without a leading
// '/' and its digits and then without a leading N, n or ':' and its
// digits, followed by "(" when the '(' lies within those 127 characters.
void BuildCallName(CallWork* work, const char* callLine) {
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
}

// Returns 0 after the block scan from *cursor, a line inside a block, with
// *finished set when the call line is complete (or the text has ended).
StatusCode ScanBlock(CallVariant variant, CallWork* work, char* callLine, const char** cursor,
                     bool* finished) {
  *finished = false;
  const char* callName = work->callName.get();
  char* line = work->line.get();
  char* templateText = work->templateText.get();

  // Cut: a block line keeps its first 511 characters.  Lines without the
  // call name and without END_OUTPUT do nothing, so the scan goes straight
  // to the next one that holds either.
  const bool observing = Observing();
  for (;;) {
    *cursor = NextBlockLine(&work->outputSearch, *cursor);
    const char* lineStart = *cursor;
    if (ReadLine(line, kMaskLineCapacity, cursor) == nullptr) break;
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
      if (observing) ReportWalkLine(WalkStep::kTemplate, lineStart, templateText);
      StatusCode status = MergeTemplateLine(variant, work, callLine, parameters, finished);
      if (status != STATUS_OK || *finished) return status;
      continue;
    }

    if (FindText(line, kEndOutput) != nullptr) {
      if (observing) ReportWalkLine(WalkStep::kBlockEnd, lineStart);
      *finished = work->templateDone;
      return STATUS_OK;
    }
  }
  *finished = true;
  return STATUS_OK;
}

// Tells the observer the header lines that the searches pass the walk by
// on its way from cursor (outside a block) to what lies ahead: the first
// one it meets, and the one that opens the block it scans next.  (The
// blocks in between hold no call name and decide nothing.)
void ReportHeadersAhead(const OutputSearch* search, const char* cursor, const Lookahead& ahead) {
  if (!ahead.headerBefore) return;
  const char* first = FirstHeaderLine(search, cursor, ahead.line);
  if (first != nullptr) ReportWalkLine(WalkStep::kHeader, first);
  if (ahead.header != nullptr && ahead.header != first)
    ReportWalkLine(WalkStep::kHeader, ahead.header);
}

// Prepares the walk behind the DEF count: the call name, the same for every
// block (the call line changes only behind its first '('), and the
// searches for the lines that do something.
StatusCode StartOutputs(CallVariant variant, CallWork* work, const char* callLine,
                        const CycleDescription* description) {
  BuildCallName(work, callLine);
  return StartOutputSearch(&work->outputSearch, work->text, variant == CallVariant::kValue,
                           work->header.get(),
                           description->Version == 0 ? work->alternative.get() : nullptr,
                           work->callName.get(), kMaskLineCapacity);
}

}  // namespace

StatusCode BuildMaskPath(char* path, const char* dataRoot, const CycleDescription* description) {
  CutText text(path, kMaskPathCapacity);
  if (dataRoot[0] != '\0')
    text.Append(dataRoot);
  else
    text.Append(kDefaultDataRoot);
  text.Append("\\").Append(description->Dir).Append("\\").Append(description->Dname);
  return text.cut() ? STATUS_MASK_NOT_FOUND : STATUS_OK;
}

StatusCode StartCycleCall(CallVariant variant, CallWork* work, char* callLine,
                          const char* callText) {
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
  return StartCallLine(variant, work, callLine, callText);
}

StatusCode FinishCycleCall(CallVariant variant, CallWork* work, char* callLine,
                           const CycleDescription* description) {
  // 4. The value variant drops the closing parenthesis of the input's
  //    value list and what follows it.
  DropValueListClose(variant, callLine);

  // 5. The header texts.
  BuildHeaderTexts(work, description);

  // 6. The walk: the mask definition, then the OUTPUT block.
  StatusCode status = WalkMaskFile(variant, work, callLine, description);
  if (status != STATUS_OK) return status;

  // 7. Finish: the closing ')' goes on whatever the outcome, then the
  //    outcome.  A ')' that no longer fits refuses only a call line that
  //    would otherwise be complete.
  bool closed = AppendToCallLine(callLine, ")");
  if (!work->defDone) return STATUS_MASK_NOT_FOUND;
  if (!work->headerFound) return STATUS_OUTPUT_BLOCK_NOT_FOUND;
  if (!work->templateDone) return STATUS_CALL_LINE_NOT_FOUND;
  if (!closed) return STATUS_TEXT_TOO_LONG;
  return STATUS_OK;
}

void BuildHeaderTexts(CallWork* work, const CycleDescription* description) {
  char* scratch = work->line.get();
  const char* cursor = scratch;
  if (description->Version != 0) {
    CutText(scratch, kMaskLineCapacity)
        .Append("OUTPUT(")
        .Append(description->Output)
        .Append(",")
        .Append(description->Version)
        .Append(")");
    ReadCompactLine(work->header.get(), kHeaderCapacity, &cursor);
    return;
  }
  CutText(scratch, kMaskLineCapacity).Append("OUTPUT(").Append(description->Output).Append(",0)");
  ReadCompactLine(work->alternative.get(), kHeaderCapacity, &cursor);
  CutText(scratch, kMaskLineCapacity).Append("OUTPUT(").Append(description->Output).Append(")");
  cursor = scratch;
  ReadCompactLine(work->header.get(), kHeaderCapacity, &cursor);
}

StatusCode WalkMaskFile(CallVariant variant, CallWork* work, char* callLine,
                        const CycleDescription* description) {
  // 1. The marker search; the line buffer serves as its scratch, it is not
  //    in use yet.
  static_assert(kMaskLineCapacity >= kMaskMarkerScratchCapacity, "line buffer serves as scratch");
  MarkerSearch* search = &work->markerSearch;
  search->held = work->held;
  work->outputSearch.held = work->held;
  StatusCode status =
      StartMarkerSearch(search, description, work->text, variant == CallVariant::kValue,
                        kMaskLineCapacity, work->line.get());
  if (status != STATUS_OK) return status;

  // 2. First the mask definition, then OUTPUT headers.  Cut: a line keeps
  //    its first 511 characters.  Until the DEF count is done, the walk
  //    goes straight to the next line that may hold the mask marker; after
  //    it, to the first line that holds the call name, unless the lines
  //    before it leave that open.
  const char* cursor = work->text;
  char* line = work->line.get();
  bool lineByLine = false;
  const bool observing = Observing();
  for (;;) {
    if (!work->defDone) {
      cursor = NextMarkerLine(search, cursor);
    } else if (!lineByLine) {
      Lookahead ahead = LookAhead(&work->outputSearch, cursor);
      if (ahead.headerBefore) work->headerFound = true;
      if (observing) ReportHeadersAhead(&work->outputSearch, cursor, ahead);
      bool finished = false;
      switch (ahead.what) {
        case Ahead::kUnknown:
          lineByLine = true;
          break;
        case Ahead::kNoTemplate:
          return STATUS_OK;
        case Ahead::kTemplateOutside:
          cursor = ahead.line;  // read below as a line of the walk
          break;
        case Ahead::kTemplateInBlock:
          cursor = ahead.line;
          status = ScanBlock(variant, work, callLine, &cursor, &finished);
          if (status != STATUS_OK || finished) return status;
          continue;
      }
    }
    const char* lineStart = cursor;
    if (ReadLine(line, kMaskLineCapacity, &cursor) == nullptr) break;
    if (line[0] == '\0') continue;
    if (variant == CallVariant::kValue) UpperCase(line);
    TrimBoth(line);
    if (line[0] == '\0' || line[0] == ';') continue;

    if (!work->defDone) {
      if (!MayHoldMaskDefinition(search, line)) continue;
      StatusCode defStatus = STATUS_OK;
      if (CountDefVariables(&defStatus, line, &cursor, description, &work->defCount,
                            search->marker)) {
        work->defDone = true;
        if (observing) ReportWalkLine(WalkStep::kMaskMarker, lineStart);
        if (work->defCount != description->Anzp) return STATUS_DEF_COUNT_MISMATCH;
      }
      if (defStatus != STATUS_OK) return defStatus;
      if (work->defDone) status = StartOutputs(variant, work, callLine, description);
      if (status != STATUS_OK) return status;
      continue;
    }

    if (!IsHeaderLine(work, line, description->Version)) continue;
    // 3. The block scan; a block without the call line sends the walk on.
    work->headerFound = true;
    if (observing) ReportWalkLine(WalkStep::kHeader, lineStart);
    bool finished = false;
    status = ScanBlock(variant, work, callLine, &cursor, &finished);
    if (status != STATUS_OK) return status;
    if (finished) break;
  }
  return STATUS_OK;
}

}  // namespace torvix
