// Process-wide state of the library: every flag and table that lives from
// loading to unloading.  It starts empty, is guarded by no lock (callers
// make one call at a time) and is released by CleanupAllDllMemory.
#ifndef TORVIX_INTERFACE_STATE_H
#define TORVIX_INTERFACE_STATE_H

namespace torvix {

// Set by StartTrace while the trace file exists; every writer of trace
// entries tests it first.
extern int TraceEnabled;
// Number of trace writes in progress.  A trace write reads dh.ini and tests
// the trace file; a failed close there writes a trace entry of its own,
// which the trace log allows one level deep and drops beyond that.
extern int TraceNesting;
// Set when IniFileList has been built.
extern int FileListReady;
// Set while a reference file is being generated.
extern int RefGenActive;

// One description file named in wizard.ini.
struct IniFileEntry {
  int index;   // position at insertion: 0, 1, 2, ...
  char* name;  // heap text, as found in wizard.ini
};
struct IniFileTable {
  int count;
  IniFileEntry* entries;
};
extern IniFileTable IniFileList;

struct SectionIndex;

// One copy of a listed description file, read from one search directory.
struct DescriptionCacheEntry {
  int directory;  // position 0 to 4 in SearchOrder
  char* path;     // heap text, e.g. ..\user\cycles.ini
  char* text;     // the whole file text, owned by the cache
  // Index of the section headers of text, built on its first lookup (null
  // until then); owned by the cache.
  SectionIndex* sections;
};
struct DescriptionCacheTable {
  int count;
  DescriptionCacheEntry* entries;
};
extern DescriptionCacheTable DescriptionFileCache;

// The mask-definition file kept during reference generation.
struct MaskCacheEntry {
  int tag;     // always 0
  char* path;  // heap text
  char* text;  // heap text as read by ReadWholeFile
};
struct MaskCacheTable {
  int count;
  MaskCacheEntry* entries;
};
extern MaskCacheTable MaskFileCache;

// One collected cycle name, written as NAME().
struct CycleNameEntry {
  int index;
  char* name;  // heap text
};
struct CycleNameTable {
  int count;
  CycleNameEntry* entries;
  // Hash slots over the names (entry number + 1, 0 marks a free slot) for
  // the duplicate test of AddCycleName: slotCount is a power of two or 0,
  // and the first hashedCount entries are in the slots.
  int slotCount;
  int hashedCount;
  int* slots;
};
extern CycleNameTable CycleNameList;

}  // namespace torvix

#endif
