// Index of the cached sections by the first listed file that holds them.
// It is built from the section indexes of the cached texts on its first
// use and kept while the cache and the list stay as they were.
#include "config/section_owners.h"

#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "config/ini_reader.h"
#include "config/name_hash.h"
#include "config/section_index.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// One section name and the first listed file whose copies hold it.
struct SectionOwner {
  const char* name;  // in the section index of a cached text
  int listIndex;
};

// Section names are read from lines of kIniValueLineCapacity, so none is
// longer than this cut.
constexpr size_t kOwnerNameCut = kIniValueLineCapacity;

struct OwnerTable {
  int count;
  int capacity;
  SectionOwner* owners;
  NameHash byName;
  bool built;
  int cacheCount;  // cache entries and list entries the index was built from
  int listCount;
};
OwnerTable table = {0,     0, nullptr, {kOwnerNameCut, 0, nullptr, nullptr, nullptr, 0, 0, 0},
                    false, 0, 0};

// Returns the section name of owner entry e for the hash.
const char* OwnerName(int e) { return table.owners[e].name; }

// Returns true once the section name is owned by the lowest of its owner's
// list index and listIndex; false when memory runs out.
bool Own(const char* name, int listIndex) {
  int held = FirstEntryNamed(&table.byName, name, OwnerName);
  if (held >= 0) {
    if (listIndex < table.owners[held].listIndex) table.owners[held].listIndex = listIndex;
    return true;
  }
  if (!ReserveTableEntry(&table.owners, &table.capacity, table.count, 256)) return false;
  table.owners[table.count] = SectionOwner{name, listIndex};
  ++table.count;
  return HashEntryNames(&table.byName, table.count, OwnerName);
}

// Returns true once every section of every cached copy that a listed file
// reaches is owned; false when a copy has no section index or memory runs
// out.
bool BuildOwners() {
  for (int e = 0; e < DescriptionFileCache.count; ++e) {
    // The listed file whose lookups read this copy: the one whose name
    // equals the copy's file-name part (cut to 255 characters as there).
    const char* namePart = CachedFileNamePart(e);
    if (TextLength(namePart) > kIniFileNameCapacity - 1) continue;  // no listed name is longer
    int listIndex = FindListedName(namePart);
    if (listIndex < 0) continue;
    const SectionIndex* sections = CachedSections(e);
    if (sections == nullptr) return false;
    for (int k = 0; k < sections->count; ++k)
      if (!Own(sections->names + sections->entries[k].nameOffset, listIndex)) return false;
  }
  return true;
}

}  // namespace

int FirstDescribingFile(const char* cycleName) {
  if (cycleName == nullptr) return kDescribingFileUnknown;
  // 1. The cache as the first description lookup would fill it.
  if (DescriptionFileCache.count == 0 && FillDescriptionFileCache() != STATUS_OK)
    return kDescribingFileUnknown;

  // 2. The index, built anew when the cache or the list changed.
  if (!table.built || table.cacheCount != DescriptionFileCache.count ||
      table.listCount != IniFileList.count) {
    ReleaseSectionOwners();
    if (!BuildOwners()) {
      ReleaseSectionOwners();
      return kDescribingFileUnknown;
    }
    table.built = true;
    table.cacheCount = DescriptionFileCache.count;
    table.listCount = IniFileList.count;
  }

  // 3. The owner of the cycle's section.
  int held = FirstEntryNamed(&table.byName, cycleName, OwnerName);
  return held >= 0 ? table.owners[held].listIndex : -1;
}

void ReleaseSectionOwners() {
  FreeMem(table.owners);
  ReleaseNameHash(&table.byName);
  table.owners = nullptr;
  table.count = 0;
  table.capacity = 0;
  table.built = false;
}

}  // namespace torvix
