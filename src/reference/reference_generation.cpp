// Reference file generation: collects the name of every cycle section of
// every listed description file, converts each name with an empty
// parameter list, and writes one record per name.
#include "reference/reference_generation.h"

#include <cstring>

#include "blockgen/mask_cache.h"
#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "config/search_order.h"
#include "reference/cycle_name_list.h"
#include "reference/section_name_scan.h"
#include "reference/write_batch.h"
#include "text/bounded_text.h"
#include "text/file_io.h"
#include "text/flag_scope.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "trace/trace.h"

namespace torvix {

namespace {

// A record line is read with at most 254 characters, so that it and its
// "\n" fit the output line.
constexpr size_t kRecordLineRead = kRecordLineCapacity - 1;

// Writes still allowed before the seam makes them fail (negative: no
// failure planned).
long writesBeforeFailure = -1;

// Returns true when the whole text was written to descriptor.
bool WriteWhole(int descriptor, const char* text) {
  if (writesBeforeFailure == 0) return false;
  if (writesBeforeFailure > 0) --writesBeforeFailure;
  if (WriteBatchTakes(descriptor)) return WriteIntoBatch(text);
  int written = WriteText(descriptor, text);
  return written >= 0 && static_cast<size_t>(written) == TextLength(text);
}

// Writes the two entries that close a generation run.
void TraceRunEnd(const char* refFile) {
  if (!TraceEnabled) return;
  TraceEntry("\n\nReferenzdatei Erzeugen ENDE <==========", refFile);
  TraceEntry("\n ============> INPUT AUSWERTEN <==========");
}

// Returns 0 once every collected name has been converted, its record
// written to temporary and the file put in place of refFile, or the status
// that ends the run: 837, or STATUS_WRITE_FAILED when the file cannot be
// written or put in place.  *reachedEnd tells whether the run goes on to
// its closing trace entries.
StatusCode WriteRecords(TemporaryFile& temporary, const char* refFile, CycleLineConverter convert,
                        char* name, bool* reachedEnd) {
  WriteBatchScope batch(temporary.descriptor());

  // 1. One record per name, in list order.  A conversion or record that
  //    ends the run skips the closing trace entries.
  *reachedEnd = false;
  for (int i = 0; i < CycleNameList.count; ++i) {
    // 1.1 The name of the record.
    int entryValue = 0;
    int lineCount = 0;
    int capacity = static_cast<int>(kRefNameCapacity);
    if (GetCycleName(i, name, &capacity) == 0) continue;
    // 1.2 The name ends in "()": the block gets the empty call line.
    BufferSlot block;
    StatusCode conversion = convert(nullptr, name, block.slot(), &entryValue, &lineCount);
    // 1.3 A failed conversion (or one without a text) records the name
    //     with entry value 0.  A conversion that ran out of memory says
    //     nothing about the cycle: it ends the run.
    if (conversion == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;
    StatusCode written = STATUS_OK;
    if (conversion != STATUS_OK || block.get() == nullptr)
      written = WriteReferenceRecord(temporary.descriptor(), name, 0);
    else
      written = WriteReferenceRecord(temporary.descriptor(), block.get(), entryValue);
    // 1.4 A record that cannot be written ends the run at once.
    if (written != STATUS_OK) return written;
  }

  // 2. On the disk, the complete file takes the place of the
  //    reference file; of two runs at the same time the later one wins.
  //    The records still collected are written out first; bytes that do
  //    not reach the file end the run as a record that cannot be written.
  if (!batch.End()) return STATUS_WRITE_FAILED;
  StatusCode placed = temporary.Commit(refFile);
  ForgetDataRoot();  // the replaced file may have been a dh.ini
  if (placed != STATUS_OK) return placed;
  *reachedEnd = true;
  return STATUS_OK;
}

// WriteRecords into a new temporary file of this run beside the
// reference file, which is replaced only by a completely written file.
StatusCode WriteReferenceFile(const char* refFile, CycleLineConverter convert, char* name,
                              bool* reachedEnd) {
  *reachedEnd = true;
  TemporaryFile temporary;
  StatusCode status = temporary.Create(refFile);
  if (status != STATUS_OK) return status;
  status = WriteRecords(temporary, refFile, convert, name, reachedEnd);
  // A run that failed removes its file; a file that cannot be removed is a
  // failure to write, whatever ended the run.
  if (status != STATUS_OK && !temporary.Discard()) return STATUS_WRITE_FAILED;
  return status;
}

// Returns the status of a generation run: the names collected without a
// trace (TraceEnabled is 0 on entry), then the trace restored to savedTrace
// for the conversions and the file written.
StatusCode RunGeneration(const char* refFile, CycleLineConverter convert, int savedTrace) {
  // 1. The buffers of the run.
  BufferSlot fileName;
  BufferSlot dataRoot;
  if (fileName.Alloc(kIniFileNameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (dataRoot.Alloc(kDataRootCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 2. The list of description files.
  StatusCode status = BuildIniFileList();
  if (status != STATUS_OK) return status;

  // 3. The data root; only its status counts.
  status = ReadDataRoot(dataRoot.get());
  if (status != STATUS_OK) return status;

  // 4. The names of every listed file.  A file that cannot be read only
  //    contributes no names; running out of memory ends the run, since a
  //    reference file without some of the cycles must not replace the
  //    previous one as if it were complete.
  for (int i = 0; i < IniFileList.count; ++i) {
    int length = static_cast<int>(kIniFileNameCapacity);
    if (GetIniFileName(i, fileName.get(), &length) == 0) continue;
    StatusCode collected = CollectCycleNames(fileName.get());
    if (collected == STATUS_NO_MEMORY || collected == STATUS_FILE_BUFFER_FAILED)
      return STATUS_NO_MEMORY;
  }

  // 5. The buffer of one name.
  BufferSlot name;
  if (name.Alloc(kRefNameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 6. The conversions are traced as usual.
  TraceEnabled = savedTrace;

  // 7. Without names no file is created or changed.
  if (CycleNameList.count > 0) {
    bool reachedEnd = true;
    status = WriteReferenceFile(refFile, convert, name.get(), &reachedEnd);
    if (!reachedEnd) return status;
  }

  // 8. The closing trace entries.
  TraceRunEnd(refFile);
  return status;
}

// Adds one collected call to the cycle-name list.
StatusCode AddCollectedName(void*, char* call) { return AddCycleName(call); }

}  // namespace

StatusCode GenerateReferenceFile(const char* refFile, CycleLineConverter convert) {
  // 1. No trace while the names are collected: the run turns it back on
  //    for its conversions, and a run that ends before them leaves it off
  //    for the rest of the exported call.  The mask-file cache keeps its
  //    file while the run lasts; its flag goes on every way out.
  int savedTrace = TraceEnabled;
  TraceEnabled = 0;
  FlagScope caching(&RefGenActive, 1);

  // 2. The run; every buffer is released by its slot.
  return RunGeneration(refFile, convert, savedTrace);
}

StatusCode CollectCycleNames(const char* fileName) {
  // 1. The path buffer.
  BufferSlot path;
  if (path.Alloc(kDescriptionPathCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 2. Every directory's copy, in search order; the first failure stops.
  StatusCode status = STATUS_OK;
  for (int position = 0; position < kSearchDirectoryCount; ++position) {
    SearchPath(position, fileName, path.get());
    status = ScanDescriptionFile(position, path.get());
    if (status != STATUS_OK) return status;
  }

  // 3. Every copy scanned.
  return status;
}

StatusCode ScanDescriptionFile(int position, const char* path) {
  // 1. The whole file.  A missing or empty file is no failure.
  StatusCode readStatus = STATUS_OK;
  BufferSlot text;
  *text.slot() = ReadWholeFile(&readStatus, path);
  if (text.get() == nullptr) {
    if (readStatus == STATUS_FILE_NOT_FOUND || readStatus == STATUS_READ_FAILED) return STATUS_OK;
    return readStatus;
  }

  // 2. The line and section buffers.
  BufferSlot line;
  BufferSlot section;
  if (line.Alloc(kScanLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (section.Alloc(kScanLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 3. Every section header gives a name NAME().  A name that cannot be
  //    added for lack of memory ends the scan: the run must not go on with
  //    a list that silently lacks it.
  StatusCode added =
      ScanSectionNames(text.get(), line.get(), section.get(), AddCollectedName, nullptr);
  if (added != STATUS_OK) return added;

  // 4. The cache owns the text from now on; one it refuses is released.
  StatusCode status = CacheDescriptionFile(position, path, text.get());
  if (status != STATUS_OK) return status;
  text.Release();

  return STATUS_OK;
}

StatusCode WriteReferenceRecord(int descriptor, const char* text, int entryValue) {
  // 1. The line buffer.
  BufferSlot line;
  if (line.Alloc(kRecordLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 2. The entry line.  A write that does not reach the file ends the
  //    record: the run then discards the whole file.
  CutText(line.get(), kRecordLineCapacity).Append("iEntry = ").Append(entryValue).Append("\n");
  if (!WriteWhole(descriptor, line.get())) return STATUS_WRITE_FAILED;

  // 3. Every line of the text, ended by "\n".  A line longer than 254
  //    characters is cut there by the reader, which skips its rest.
  //    The line is taken where it stands and copied once, with its "\n".
  const char* cursor = text != nullptr ? text : "";
  size_t stored = 0;
  for (const char* start; (start = NextLine(&cursor, kRecordLineRead, &stored)) != nullptr;) {
    std::memcpy(line.get(), start, stored);
    line.get()[stored] = '\n';
    line.get()[stored + 1] = '\0';
    if (!WriteWhole(descriptor, line.get())) return STATUS_WRITE_FAILED;
  }

  // 4. The empty line that ends the record.
  if (!WriteWhole(descriptor, "\n")) return STATUS_WRITE_FAILED;
  return STATUS_OK;
}

namespace ReferenceWriteFailureSeam {
void FailAt(long k) { writesBeforeFailure = k > 0 ? k - 1 : -1; }
}  // namespace ReferenceWriteFailureSeam

}  // namespace torvix
