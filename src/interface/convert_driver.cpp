// The conversion driver: converts the call of one NC program line (its
// analysis is in line_analysis.cpp) either from a reference file or from
// the panel's configuration (description files, data root and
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
