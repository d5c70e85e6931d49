// The conversion driver: normalises one NC program line, extracts the cycle
// name and the call text, and converts the call either from a reference
// file or from the panel's configuration (description files, data root and
// mask-definition files).
#include "interface/convert_driver.h"

#include "blockgen/block_assembly.h"
#include "config/cycle_description.h"
#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "config/search_order.h"
#include "config/section_owners.h"
#include "reference/reference_lookup.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/value_list.h"
#include "trace/trace.h"

namespace torvix {

namespace {

// Longest texts the working buffers hold, terminator not counted.  Longer
// input is refused with STATUS_TEXT_TOO_LONG, never cut.
constexpr size_t kMaxLineLength = kLineCapacity - 1;
constexpr size_t kMaxNamePartLength = kCycleNameCapacity - 1;
constexpr size_t kMaxCallTextLength = kLineCapacity - 1;

// The word that marks a modal cycle call in front of the cycle name.
constexpr char kModalCallWord[] = "MCALL";
constexpr size_t kModalCallLength = sizeof kModalCallWord - 1;

// The working texts of one conversion and the text fields of its
// description record.  Every slot releases its buffer when the conversion
// ends, on every path.
struct WorkingTexts {
  BufferSlot fileName;   // kIniFileNameCapacity
  BufferSlot dataRoot;   // kDataRootCapacity
  BufferSlot cycleName;  // kCycleNameCapacity
  BufferSlot work;       // kLineCapacity
  BufferSlot callText;   // kLineCapacity
  BufferSlot String;     // kStringCapacity
  BufferSlot Mname;      // kMnameCapacity
  BufferSlot Dir;        // kDirCapacity
  BufferSlot Dname;      // kDnameCapacity
  BufferSlot Output;     // kOutputCapacity
};

// Removes the first character of text and every digit directly after it,
// then trims the rest.
void DropPrefixAndDigits(char* text) {
  const char* p = text + 1;
  while (IsDigit(static_cast<unsigned char>(*p))) ++p;
  CopyText(text, p);
  TrimBoth(text);
}

// Returns 0 once cycleName (collapsed, holding at least one blank) is
// reduced to its last word, or to "MCALL", a blank and the last word when
// MCALL stands directly before the last blank; 837 without scratch memory.
StatusCode ApplyLastBlankRule(char* cycleName) {
  // 1. A scratch copy of the collapsed name part.
  BufferSlot scratch;
  if (scratch.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  CopyText(scratch.get(), cycleName);
  const char* lastWordWithBlank = FindLastChar(scratch.get(), ' ');

  // 2. The cycle name is cut at its last blank.
  *FindLastChar(cycleName, ' ') = '\0';
  size_t before = TextLength(cycleName);

  // 3. MCALL right before the last blank (also glued to a block number, as
  //    in N20MCALL CYC12): the name keeps "MCALL", the blank and the last
  //    word.
  if (before >= kModalCallLength &&
      CompareNoCase(cycleName + before - kModalCallLength, kModalCallWord) == 0) {
    CopyText(cycleName, cycleName + before - kModalCallLength);
    AppendText(cycleName, lastWordWithBlank);
    return STATUS_OK;
  }

  // 4. Otherwise the name is the last word alone.
  CopyText(cycleName, lastWordWithBlank + 1);
  return STATUS_OK;
}

// Returns 0 with callText and cycleName taken from line, or the status that
// ends the conversion (2000, 2003, 837).  work, callText (kLineCapacity)
// and cycleName (kCycleNameCapacity) are zero-filled buffers.
StatusCode AnalyseLine(const char* line, char* work, char* callText, char* cycleName) {
  // 1. The work text holds the line in upper case.  A line that does not
  //    fit the work text is refused.
  if (TextLength(line) > kMaxLineLength) return STATUS_TEXT_TOO_LONG;
  CopyText(work, line);
  UpperCase(work);

  // 2. The input is one program line: it ends at its first line break.
  //    The arguments would end there anyway; a break before the "(" would
  //    otherwise put a line end into the call text and split the block's
  //    call line.
  for (char* p = work; *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') {
      *p = '\0';
      break;
    }
  }

  // 3. The name part ends at the first "(", which becomes its terminator.
  char* open = FindChar(work, '(');
  if (open == nullptr) return STATUS_NO_CYCLE_IN_INPUT;
  *open = '\0';
  const char* rest = open + 1;

  // 4. The call text starts with the trimmed name part and "(".  A name
  //    part that would not fit the cycle name is refused.
  TrimBoth(work);
  if (TextLength(work) > kMaxNamePartLength) return STATUS_TEXT_TOO_LONG;
  CopyText(callText, work);
  AppendText(callText, "(");

  // 5. The argument text: the rest of the line without whitespace, up to a
  //    ";" comment or a line end.  Inside a double-quoted string blanks and
  //    ";" are part of the value and stay.  It is copied into the start of
  //    the work text, behind the reading position.  It is never longer than
  //    the rest of the line, so the call text stays within the line's
  //    length; the check only makes that visible.
  if (*rest != '\0') {
    const char* arguments = CompactValueText(work, rest);
    if (TextLength(callText) + TextLength(arguments) > kMaxCallTextLength)
      return STATUS_TEXT_TOO_LONG;
    AppendText(callText, arguments);
  }

  // 6. A call text that begins with ";" is a comment, not a cycle call.
  CopyText(work, callText);
  TrimBoth(work);
  if (work[0] == ';') return STATUS_NO_CYCLE_IN_INPUT;

  // 7. The cycle name is the trimmed text before the call text's "(".
  open = FindChar(work, '(');
  *open = '\0';
  TrimBoth(work);
  CopyText(cycleName, work);

  // 8. A value list without its closing parenthesis gets one; the call
  //    text is final.  A ")" inside a string or closing a nested "(" does
  //    not close the list.  A call text that is already full is refused
  //    rather than left open.
  const char* afterOpen = open + 1;
  if (FindValueListClose(afterOpen) == nullptr) {
    if (TextLength(callText) + 1 > kMaxCallTextLength) return STATUS_TEXT_TOO_LONG;
    AppendText(callText, ")");
  }

  // 9. Trimmed, every whitespace run one blank.
  CollapseBlanks(cycleName);

  // 10. A name part of several words keeps its last word (and MCALL).
  if (FindChar(cycleName, ' ') != nullptr) {
    StatusCode status = ApplyLastBlankRule(cycleName);
    if (status != STATUS_OK) return status;
  }

  // 11. A leading "/" (block skip) and the digits after it go.  Only the
  //     first character is looked at.
  if (cycleName[0] == '/') DropPrefixAndDigits(cycleName);

  // 12. Then a leading block number "N" or ":" and its digits go.  The "N"
  //     goes also without digits after it: NUT3 gives UT3.
  if (cycleName[0] == 'N' || cycleName[0] == ':') DropPrefixAndDigits(cycleName);
  return STATUS_OK;
}

// Returns the list index at which the lookup loop starts.  Without a trace
// every lookup that finds no section leaves nothing behind, so the loop may
// start at the first listed file that holds the cycle's section; when none
// does, at the last listed file with a name, whose lookup gives the status
// the whole loop would end with.  0 when a trace is written or the index
// cannot be had.  fileName is a work buffer of
// kIniFileNameCapacity.
int FirstFileToAsk(const char* cycleName, char* fileName) {
  // The index pays from the second conversion on the same cache; the first
  // one asks the files in order (and reads only the texts it needs).
  if (TraceEnabled || !DescriptionCacheRead()) return 0;
  int owner = FirstDescribingFile(cycleName);
  if (owner == kDescribingFileUnknown) return 0;
  if (owner >= 0) return owner;
  for (int i = IniFileList.count - 1; i >= 0; --i) {
    int length = static_cast<int>(kIniFileNameCapacity);
    if (GetIniFileName(i, fileName, &length) != 0 && fileName[0] != '\0') return i;
  }
  return IniFileList.count;
}

// Returns the status of the lookup loop: the block of the first description
// found (its BuildCycleBlock status), 2002 or 837 from the lookup that ended
// the search, the status of the last lookup, or 2001 when the list yields no
// file name at all.  Sets *iEntry from
// Code_typ.
StatusCode LookUpAndBuild(WorkingTexts* texts, CycleDescription* record, char** result, int* iEntry,
                          int* lineCount) {
  char* fileName = texts->fileName.get();
  // No lookup ran yet: a list without any file name ends as "not found",
  // never as success without a block.
  StatusCode status = STATUS_NOT_FOUND;
  int first = FirstFileToAsk(texts->cycleName.get(), fileName);
  for (int i = first; i < IniFileList.count; ++i) {
    // 1. Entries without a name are skipped.
    int length = static_cast<int>(kIniFileNameCapacity);
    if (GetIniFileName(i, fileName, &length) == 0 || fileName[0] == '\0') continue;
    // 2. A trace entry names the file.
    if (TraceEnabled) TraceEntry("\n=======> ", fileName, " nach Cycledaten scannen\n");
    // 3. The file's description of the cycle.
    status = FindCycleDescription(texts->cycleName.get(), fileName, record);
    // 4. The first complete description builds the block.
    if (status == STATUS_OK) {
      if (TraceEnabled) TraceEntry("\n=======> Daten sind da, Block generieren ");
      status =
          BuildCycleBlock(texts->dataRoot.get(), texts->callText.get(), result, record, lineCount);
      break;
    }
    // 5. A faulty description ends the search.
    if (status == STATUS_DESCRIPTION_FAULTY) break;
    // 6. So does a lookup that ran out of memory: it says nothing about
    //    this file, and a later file's description must not stand in
    //    for one that could not be read.
    if (status == STATUS_NO_MEMORY) break;
    // 7. Any other status (not found, file not cached): the next file.
  }
  *iEntry = record->Code_typ != 0 ? 5 : 4;
  return status;
}

// Returns the status of the conversion of line; the
// buffers it obtains stay in texts for the closing trace record.
StatusCode ConvertLine(const char* refFile, const char* line, char** result, int* iEntry,
                       int* lineCount, WorkingTexts* texts) {
  // 1. Every pointer the conversion reads or writes must be there.
  if (line == nullptr || result == nullptr || iEntry == nullptr || lineCount == nullptr)
    return STATUS_BAD_ARGUMENT;

  // 2. An empty line holds no cycle call.
  if (line[0] == '\0') return STATUS_NO_CYCLE_IN_INPUT;

  // 3. The trace entry of the new line.
  if (TraceEnabled) TraceEntry("\n\nNEUE EINGABEZEILE ===============> ", line);

  // 4. The working texts, zero-filled.
  if (texts->fileName.Alloc(kIniFileNameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->dataRoot.Alloc(kDataRootCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->cycleName.Alloc(kCycleNameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->work.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->callText.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 5. Call text and cycle name.
  StatusCode status =
      AnalyseLine(line, texts->work.get(), texts->callText.get(), texts->cycleName.get());
  if (status != STATUS_OK) return status;

  // 6. The reference path.
  if (refFile != nullptr)
    return ConvertFromReference(refFile, texts->callText.get(), texts->cycleName.get(), result,
                                iEntry, lineCount);

  // 7. The full path: the list of description files.
  if (TraceEnabled) TraceEntry("=======> Liste der Dateien aus wizard.ini erzeugen\n");
  status = BuildIniFileList();
  if (status != STATUS_OK) return status;

  // 8. The data root.
  status = ReadDataRoot(texts->dataRoot.get());
  if (status != STATUS_OK) return status;

  // 9. The description record: empty texts, integers 0.
  if (texts->String.Alloc(kStringCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->Mname.Alloc(kMnameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->Dir.Alloc(kDirCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->Dname.Alloc(kDnameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (texts->Output.Alloc(kOutputCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  CycleDescription record{texts->String.get(),
                          texts->Mname.get(),
                          texts->Dir.get(),
                          texts->Dname.get(),
                          texts->Output.get(),
                          0,
                          0,
                          0};

  // 10. The lookup loop.
  return LookUpAndBuild(texts, &record, result, iEntry, lineCount);
}

}  // namespace

StatusCode AnalyseCycleLine(const char* line, LineAnalysis* analysis) {
  if (line == nullptr || analysis == nullptr) return STATUS_BAD_ARGUMENT;
  if (line[0] == '\0') return STATUS_NO_CYCLE_IN_INPUT;
  BufferSlot cycleName;
  BufferSlot work;
  BufferSlot callText;
  if (cycleName.Alloc(kCycleNameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (work.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (callText.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  StatusCode status = AnalyseLine(line, work.get(), callText.get(), cycleName.get());
  if (status != STATUS_OK) return status;
  CopyText(analysis->callText, callText.get());
  CopyText(analysis->cycleName, cycleName.get());
  return STATUS_OK;
}

StatusCode ConvertCycleLine(const char* refFile, const char* line, char** result, int* iEntry,
                            int* lineCount) {
  WorkingTexts texts;
  StatusCode status = ConvertLine(refFile, line, result, iEntry, lineCount, &texts);

  // 21. The closing record of every conversion.  The file name is absent
  //     when the conversion ended before its working texts existed.
  if (TraceEnabled) TraceConversion(status, line, texts.fileName.get(), iEntry, result);

  // 22. The slots of texts release every working text and record field.
  return status;
}

}  // namespace torvix
