// Index of the section headers of a held INI text.  Built once per held
// text, it lets a lookup start reading where a scan from the top would have
// found the section, so that the lookups of a large description file no
// longer grow with the number of sections before the wanted one.
#include "config/section_index.h"

#include "config/ini_reader.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/name_slots.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// First sizes of the tables; each doubles when full.
constexpr int kInitialEntries = 64;
constexpr size_t kInitialNames = 1024;

// Returns the slot that holds the entry of name, or the free slot where it
// belongs.
int SlotOf(const SectionIndex* index, const char* name, unsigned hash) {
  return ProbeNameSlot(index->slots, index->slotCount, hash, [&](int held) {
    const SectionIndexEntry& entry = index->entries[held];
    return entry.hash == hash && CompareNoCase(index->names + entry.nameOffset, name) == 0;
  });
}

// Returns true once the hash slots have room for one more entry (at most
// half of them in use), rebuilt at twice the size when needed.
bool ReserveSlot(SectionIndex* index) {
  if (index->slotCount != 0 && (index->count + 1) * 2 <= index->slotCount) return true;
  int grown = index->slotCount == 0 ? kInitialEntries * 2 : index->slotCount * 2;
  int* slots = static_cast<int*>(AllocZeroed(static_cast<size_t>(grown), sizeof(int)));
  if (slots == nullptr) return false;
  FreeMem(index->slots);
  index->slots = slots;
  index->slotCount = grown;
  for (int i = 0; i < index->count; ++i) {
    const SectionIndexEntry& entry = index->entries[i];
    index->slots[SlotOf(index, index->names + entry.nameOffset, entry.hash)] = i + 1;
  }
  return true;
}

// Returns true once the entry table has room for one more entry.
bool ReserveEntry(SectionIndex* index, int* entryCapacity) {
  return ReserveTableEntry(&index->entries, entryCapacity, index->count, kInitialEntries);
}

// Returns true once the name pool has room for length more bytes.
bool ReserveNames(SectionIndex* index, size_t length) {
  size_t capacity = index->namesCapacity == 0 ? kInitialNames : index->namesCapacity;
  while (capacity < index->namesLength + length) capacity *= 2;
  if (capacity == index->namesCapacity) return true;
  void* names = ResizeMem(index->names, capacity, 1);
  if (names == nullptr) return false;
  index->names = static_cast<char*>(names);
  index->namesCapacity = capacity;
  return true;
}

// Returns true once name (with its body position) is indexed; a name that
// is already indexed keeps its first header.  False when memory runs out.
bool AddName(SectionIndex* index, int* entryCapacity, const char* name, size_t bodyOffset) {
  unsigned hash = HashFoldedName(name);
  if (!ReserveSlot(index)) return false;
  int slot = SlotOf(index, name, hash);
  if (index->slots[slot] != 0) return true;  // a later header of the same name
  size_t length = TextLength(name) + 1;
  if (!ReserveEntry(index, entryCapacity) || !ReserveNames(index, length)) return false;
  CopyText(index->names + index->namesLength, name);
  index->entries[index->count] = SectionIndexEntry{hash, index->namesLength, bodyOffset};
  index->namesLength += length;
  ++index->count;
  index->slots[slot] = index->count;
  return true;
}

}  // namespace

StatusCode BuildSectionIndex(const char* text, SectionIndex* index) {
  if (text == nullptr || index == nullptr) return STATUS_BAD_ARGUMENT;

  // 1. The line and name buffers of ReadIniValue: the same capacity, so that
  //    a long header line is cut where that scan cuts it.
  BufferSlot line, name;
  if (line.Alloc(kIniValueLineCapacity) != STATUS_OK ||
      name.Alloc(kIniValueLineCapacity) != STATUS_OK)
    return STATUS_NO_MEMORY;

  // 2. Every header line of the text, read and trimmed as that scan reads
  //    it, records the position after its line, where the scan would begin
  //    reading the section.  Only the lines that are headers once trimmed
  //    are read; the others give no entry.
  int entryCapacity = 0;
  const char* cursor = text;
  for (;;) {
    cursor = NextBracketLine(cursor, kIniValueLineCapacity);
    if (cursor == nullptr) break;
    if (ReadLine(line.get(), kIniValueLineCapacity, &cursor) == nullptr) break;
    TrimBoth(line.get());
    if (line.get()[0] != '[') continue;
    SectionHeaderName(line.get(), name.get());
    if (!AddName(index, &entryCapacity, name.get(), static_cast<size_t>(cursor - text))) {
      // 3. Out of memory: no partial index is kept.
      ReleaseSectionIndex(index);
      return STATUS_NO_MEMORY;
    }
  }
  return STATUS_OK;
}

const char* IndexedHeaderLine(const char* text, size_t bodyOffset) {
  const char* p = text + bodyOffset;
  const auto ends = [](char c) { return c == '\r' || c == '\n'; };
  if (p > text && ends(p[-1])) {
    --p;
    if (p > text && ends(p[-1]) && p[-1] != *p) --p;
  }
  while (p > text && !ends(p[-1])) --p;
  return p;
}

bool FindIndexedSection(const SectionIndex* index, const char* wanted, size_t* bodyOffset) {
  if (index == nullptr || wanted == nullptr || index->slotCount == 0) return false;
  int held = index->slots[SlotOf(index, wanted, HashFoldedName(wanted))];
  if (held == 0) return false;
  *bodyOffset = index->entries[held - 1].bodyOffset;
  return true;
}

void ReleaseSectionIndex(SectionIndex* index) {
  if (index == nullptr) return;
  FreeMem(index->entries);
  FreeMem(index->slots);
  FreeMem(index->names);
  *index = SectionIndex{0, nullptr, 0, nullptr, nullptr, 0, 0};
}

const SectionIndex* HeldSectionIndex(SectionIndex** held, const char* text) {
  if (text == nullptr) return nullptr;
  if (*held != nullptr) return *held;
  void* index = AllocZeroed(1, sizeof(SectionIndex));
  if (index == nullptr) return nullptr;
  if (BuildSectionIndex(text, static_cast<SectionIndex*>(index)) != STATUS_OK) {
    FreeMem(index);
    return nullptr;
  }
  *held = static_cast<SectionIndex*>(index);
  return *held;
}

}  // namespace torvix
