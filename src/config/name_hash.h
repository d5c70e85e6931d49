// Hash of the names of a table's entries: finds, in entry order, every
// entry whose name equals a wanted name as CompareNoCase compares them,
// the entry's name cut at a fixed number of characters.  It stands beside
// a table that only grows at its end and is dropped when the table is
// released; without memory for it the table's users scan the table, with
// the same results.
#ifndef TORVIX_CONFIG_NAME_HASH_H
#define TORVIX_CONFIG_NAME_HASH_H

#include <cstddef>

namespace torvix {

// Returns the name of entry e of the hashed table, or null when the entry
// is to be left out (it then equals no wanted name).
using EntryName = const char* (*)(int entry);

struct NameHash {
  size_t cut;         // an entry's name counts with at most this many characters
  int slotCount;      // a power of two, or 0 while empty
  int* heads;         // per slot: first entry of one name + 1, 0 marks a free slot
  int* tails;         // per slot: last entry of that name + 1
  int* next;          // per entry: next entry of the same name + 1, 0 for none
  int nextCapacity;   // entries next has room for
  int hashedCount;    // entries 0 .. hashedCount - 1 are in the hash
  int distinctCount;  // slots in use
};

// Returns true once entries 0 .. count - 1 are in the hash (the entries
// hashed before are kept, the others added); false when memory runs out,
// with the hash released.
bool HashEntryNames(NameHash* hash, int count, EntryName name);

// Returns the first entry whose name equals wanted, or -1.
int FirstEntryNamed(const NameHash* hash, const char* wanted, EntryName name);

// Returns the next entry after entry with the same name, or -1.
int NextEntryNamed(const NameHash* hash, int entry);

// Releases the hash; it is empty afterwards and keeps its cut.
void ReleaseNameHash(NameHash* hash);

}  // namespace torvix

#endif
