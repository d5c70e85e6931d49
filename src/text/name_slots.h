// Hash slots over the names of a table: open addressing with linear
// probing, each slot holding an entry number + 1 (0 marks a free slot), the
// number of slots a power of two.  Names are hashed with A-Z folded to
// a-z, so that names equal by CompareNoCase meet in one probe sequence.
#ifndef TORVIX_TEXT_NAME_SLOTS_H
#define TORVIX_TEXT_NAME_SLOTS_H

#include <cstddef>

namespace torvix {

// Returns the FNV-1a hash of the first limit characters of name (all of
// them when it is shorter) with A-Z folded to a-z.
unsigned HashFoldedName(const char* name, size_t limit = static_cast<size_t>(-1));

// Returns the first slot of hash's probe sequence over slots (slotCount
// slots, at least one of them free) that is free or holds an entry for
// which matches(entry) is true.
template <typename Matches>
int ProbeNameSlot(const int* slots, int slotCount, unsigned hash, Matches matches) {
  int mask = slotCount - 1;
  int slot = static_cast<int>(hash & static_cast<unsigned>(mask));
  for (;;) {
    int held = slots[slot];
    if (held == 0 || matches(held - 1)) return slot;
    slot = (slot + 1) & mask;
  }
}

}  // namespace torvix

#endif
