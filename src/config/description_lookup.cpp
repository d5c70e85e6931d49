// Lookup of one cycle's description.  Every listed description file is read
// once from every search directory into DescriptionFileCache; lookups then
// scan only the held texts, the copies of a file in search order.
#include "config/description_lookup.h"

#include <cstdio>

#include "config/description_fields.h"
#include "config/ini_file_list.h"
#include "config/ini_reader.h"
#include "config/name_hash.h"
#include "config/search_order.h"
#include "config/section_index.h"
#include "config/section_owners.h"
#include "text/file_io.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"
#include "trace/trace.h"

namespace torvix {

DescriptionCacheTable DescriptionFileCache = {0, nullptr};

namespace {

// Capacity of the work buffer that holds the file-name part of a cached path.
constexpr size_t kNamePartCapacity = 256;
// Capacity of one formatted trace line of a field.
constexpr size_t kFieldLineCapacity = 256;

const char kFoundHead[] = "\n=======> Passende Daten gefunden in Datei";
const char kFoundSource[] = " Beschreibung aus --------------> ";
const char kNotFoundText[] = " Cycle nicht gefunden ";
const char kFaultyText[] = " Cycle Beschreibung Fehlerhaft ";

// Returns the file-name part of a path: the text after its last backslash,
// or after its last slash when it has none, or the whole path.
const char* NamePartOf(const char* path) {
  const char* cut = FindLastChar(path, '\\');
  if (cut == nullptr) cut = FindLastChar(path, '/');
  return cut != nullptr ? cut + 1 : path;
}

// Hash of the cached copies by the file-name part of their paths, cut as
// the lookup cuts it.
NameHash copiesByName = {kNamePartCapacity - 1, 0, nullptr, nullptr, nullptr, 0, 0, 0};

// Descriptions read from the cache since it was last empty.
long descriptionReads = 0;

// Writes one field line formatted into a fixed buffer.  Cut: snprintf keeps
// the first 255 characters of a longer line (a String of more than 244
// characters); the entry is written all the same.
void TraceTextField(const char* format, const char* value) {
  char line[kFieldLineCapacity];
  std::snprintf(line, sizeof line, format, value);
  TraceEntry(line);
}

// Writes one integer field line.
void TraceNumberField(const char* format, int value) {
  char line[kFieldLineCapacity];
  std::snprintf(line, sizeof line, format, value);
  TraceEntry(line);
}

// Writes the trace entries that belong to the result of a description read.
void TraceDescription(StatusCode result, const char* path, const char* cycleName,
                      const CycleDescription* record) {
  switch (result) {
    case STATUS_OK:
      TraceEntry(kFoundHead, path);
      TraceEntry(cycleName, kFoundSource, path);
      TraceTextField("String   = %s", record->String);
      TraceTextField("Mname    = %s", record->Mname);
      TraceTextField("Dir      = %s", record->Dir);
      TraceTextField("Dname    = %s", record->Dname);
      TraceTextField("Output   = %s", record->Output);
      TraceNumberField("Version  = %d", record->Version);
      TraceNumberField("Anzp     = %d", record->Anzp);
      TraceNumberField("Code_typ = %d", record->Code_typ);
      break;
    case STATUS_NO_MEMORY:
      TraceEntry(kTraceNoMemoryText);
      break;
    case STATUS_NOT_FOUND:
      TraceEntry(path, kNotFoundText, cycleName);
      break;
    case STATUS_DESCRIPTION_FAULTY:
      TraceEntry(path, kFaultyText, cycleName);
      break;
    default:
      break;
  }
}

// Releases the cache entries from position first on; the entries before it
// stay.
void ReleaseEntriesFrom(int first) {
  for (int i = first; i < DescriptionFileCache.count; ++i) {
    FreeMem(DescriptionFileCache.entries[i].path);
    FreeMem(DescriptionFileCache.entries[i].text);
    ReleaseSectionIndex(DescriptionFileCache.entries[i].sections);
    FreeMem(DescriptionFileCache.entries[i].sections);
  }
  if (first == 0) {
    FreeMem(DescriptionFileCache.entries);
    DescriptionFileCache.entries = nullptr;
  }
  DescriptionFileCache.count = first;
  ReleaseNameHash(&copiesByName);
  ReleaseSectionOwners();
  if (first == 0) descriptionReads = 0;
}

// Returns 0 when every copy of the listed file name was cached, else 837
// (entries added so far stay; the caller drops them).  path is a work
// buffer of kSearchPathCapacity.
StatusCode CacheAllCopies(const char* name, char* path) {
  for (int position = 0; position < kSearchDirectoryCount; ++position) {
    SearchPath(position, name, path);
    BufferSlot text;
    // A copy that cannot be held for lack of memory would be missing from
    // the cache for good, letting a lower-ranked copy stand in for it.
    if (ReadWholeFileInto(&text, path) == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;
    if (text.get() == nullptr) continue;  // missing or of length 0: no copy here
    // An empty text (the read failed) is cached like any other.
    if (CacheDescriptionFile(position, path, text.get()) != STATUS_OK) return STATUS_NO_MEMORY;
    text.Release();  // the cache owns it now
  }
  return STATUS_OK;
}

// Returns true when the description read from cache entry i, whose
// status is put into *status, ends the search: found (0), faulty (2002)
// or not readable for lack of memory (837), after which a lower-ranked
// copy must not stand in for it.
bool ReadCopy(int i, const char* cycleName, CycleDescription* record, StatusCode* status) {
  DescriptionCacheEntry& entry = DescriptionFileCache.entries[i];
  // The first read of a text goes without its index.
  bool first = entry.reads++ == 0;
  ++descriptionReads;
  const SectionIndex* sections = first ? nullptr : HeldSectionIndex(&entry.sections, entry.text);
  if (Observing())
    ReportWalk(WalkReport{WalkStep::kDescriptionCopy, entry.text, 0, entry.path, cycleName});
  *status = ReadCycleDescription(entry.text, entry.path, cycleName, record, sections);
  return EndsDescriptionSearch(*status);
}

}  // namespace

StatusCode FindCycleDescription(const char* cycleName, const char* fileName,
                                CycleDescription* record) {
  if (cycleName == nullptr || fileName == nullptr || record == nullptr) return STATUS_BAD_ARGUMENT;

  // 1. An empty cache is filled from every listed file first.
  if (DescriptionFileCache.count == 0) {
    StatusCode status = FillDescriptionFileCache();
    if (status != STATUS_OK) return status;
  }

  // 2. The copies of the listed file, in cache order (search order).  The
  //    first copy with the cycle's section decides.  The hash of the cached
  //    copies names the same copies in the same order as the walk below.
  StatusCode status = STATUS_FILE_NOT_FOUND;
  if (HashEntryNames(&copiesByName, DescriptionFileCache.count, CachedFileNamePart)) {
    for (int i = FirstEntryNamed(&copiesByName, fileName, CachedFileNamePart); i >= 0;
         i = NextEntryNamed(&copiesByName, i)) {
      if (ReadCopy(i, cycleName, record, &status)) return status;
    }
    return status;
  }
  // 3. Without the hash: the work buffer for the file-name part of a
  //    cached path, and every copy compared.
  BufferSlot namePart;
  if (namePart.Alloc(kNamePartCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  for (int i = 0; i < DescriptionFileCache.count; ++i) {
    // Cut: a name part of more than 255 characters keeps its first 255; it
    // cannot equal a listed name, which has at most 63.
    CopyTextN(namePart.get(), NamePartOf(DescriptionFileCache.entries[i].path),
              kNamePartCapacity - 1);
    namePart.get()[kNamePartCapacity - 1] = '\0';
    if (CompareNoCase(namePart.get(), fileName) != 0) continue;
    if (ReadCopy(i, cycleName, record, &status)) return status;
  }

  // 4. The status of the last copy read, or -1 when no copy is cached.
  return status;
}

StatusCode ReadCycleDescription(const char* text, const char* path, const char* cycleName,
                                CycleDescription* record, const SectionIndex* sections) {
  if (path == nullptr || cycleName == nullptr || record == nullptr || record->String == nullptr ||
      record->Mname == nullptr || record->Dir == nullptr || record->Dname == nullptr ||
      record->Output == nullptr)
    return STATUS_BAD_ARGUMENT;

  // 1. The eight keys.
  StatusCode result = ReadDescriptionFields(text, path, cycleName, record, sections);

  // 2. The trace entries of the result.
  if (TraceEnabled) TraceDescription(result, path, cycleName, record);
  return result;
}

StatusCode FillDescriptionFileCache() {
  // 1. The name buffer and the path buffer.
  BufferSlot name, path;
  if (name.Alloc(kIniFileNameCapacity) != STATUS_OK || path.Alloc(kSearchPathCapacity) != STATUS_OK)
    return STATUS_NO_MEMORY;

  // 2. Every listed file from every search directory.  A fill that fails
  //    for lack of memory takes back what it added: a partly filled cache
  //    is never filled again and would hide the copies it lacks.
  const int before = DescriptionFileCache.count;
  for (int index = 0; index < IniFileList.count; ++index) {
    int length = static_cast<int>(kIniFileNameCapacity);
    if (GetIniFileName(index, name.get(), &length) == 0) continue;  // empty names are skipped
    if (CacheAllCopies(name.get(), path.get()) != STATUS_OK) {
      ReleaseEntriesFrom(before);
      return STATUS_NO_MEMORY;
    }
  }

  // 3. Every copy of every listed file is cached.
  return STATUS_OK;
}

StatusCode CacheDescriptionFile(int directory, const char* path, char* text) {
  if (path == nullptr || text == nullptr) return STATUS_BAD_ARGUMENT;
  // The copy of the path, then the enlarged array; a failure leaves the
  // cache as it was and the text with the caller.
  BufferSlot pathCopy;
  if (pathCopy.AllocCopy(path) != STATUS_OK) return STATUS_NO_MEMORY;
  DescriptionCacheEntry* entry =
      GrowByOne(&DescriptionFileCache.entries, DescriptionFileCache.count);
  if (entry == nullptr) return STATUS_NO_MEMORY;
  *entry = DescriptionCacheEntry{directory, pathCopy.Release(), text, nullptr, 0};
  ++DescriptionFileCache.count;
  return STATUS_OK;
}

void ReleaseDescriptionFileCache() { ReleaseEntriesFrom(0); }

const char* CachedFileNamePart(int entry) {
  return NamePartOf(DescriptionFileCache.entries[entry].path);
}

const SectionIndex* CachedSections(int entry) {
  DescriptionCacheEntry& held = DescriptionFileCache.entries[entry];
  return HeldSectionIndex(&held.sections, held.text);
}

bool DescriptionCacheRead() { return descriptionReads > 0; }

}  // namespace torvix
