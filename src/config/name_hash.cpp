// Chained hash of entry names: open addressing over the distinct names,
// each slot holding the chain of the entries that share one name, in entry
// order.
#include "config/name_hash.h"

#include "text/memory.h"
#include "text/name_slots.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// First number of slots; they double when half of them are in use.
constexpr int kInitialSlots = 64;

// Returns the byte with A-Z folded to a-z, as CompareNoCase folds it.
unsigned char Fold(char c) { return FoldCase(static_cast<unsigned char>(c)); }

// Returns true when the first cut characters of name equal the whole of
// wanted, case folded as CompareNoCase folds it.
bool CutNameEquals(const char* name, size_t cut, const char* wanted) {
  size_t i = 0;
  for (; i < cut && name[i] != '\0'; ++i)
    if (Fold(name[i]) != Fold(wanted[i])) return false;  // also at wanted's end
  return wanted[i] == '\0';
}

// Returns the slot of the name (its chain) or the free slot where it
// belongs.
int SlotOf(const NameHash* hash, const char* wanted, EntryName name) {
  return ProbeNameSlot(hash->heads, hash->slotCount, HashFoldedName(wanted, hash->cut),
                       [&](int head) { return CutNameEquals(name(head), hash->cut, wanted); });
}

// Returns true once the slots have room for one more name (at most half
// of them in use), moved to twice as many slots when needed.
bool ReserveSlot(NameHash* hash, EntryName name) {
  if (hash->slotCount != 0 && (hash->distinctCount + 1) * 2 <= hash->slotCount) return true;
  int grown = hash->slotCount == 0 ? kInitialSlots : hash->slotCount * 2;
  int* heads = static_cast<int*>(AllocZeroed(static_cast<size_t>(grown), sizeof(int)));
  int* tails = static_cast<int*>(AllocZeroed(static_cast<size_t>(grown), sizeof(int)));
  if (heads == nullptr || tails == nullptr) {
    FreeMem(heads);
    FreeMem(tails);
    return false;
  }
  int* oldHeads = hash->heads;
  int* oldTails = hash->tails;
  int oldCount = hash->slotCount;
  hash->heads = heads;
  hash->tails = tails;
  hash->slotCount = grown;
  for (int s = 0; s < oldCount; ++s) {
    if (oldHeads[s] == 0) continue;
    // The names of the chains differ, so each takes a free slot.
    int slot = SlotOf(hash, name(oldHeads[s] - 1), name);
    hash->heads[slot] = oldHeads[s];
    hash->tails[slot] = oldTails[s];
  }
  FreeMem(oldHeads);
  FreeMem(oldTails);
  return true;
}

// Returns true once next has room for count entries.
bool ReserveNext(NameHash* hash, int count) {
  if (count <= hash->nextCapacity) return true;
  int grown = hash->nextCapacity == 0 ? kInitialSlots : hash->nextCapacity;
  while (grown < count) grown *= 2;
  void* next = ResizeMem(hash->next, static_cast<size_t>(grown), sizeof(int));
  if (next == nullptr) return false;
  hash->next = static_cast<int*>(next);
  hash->nextCapacity = grown;
  return true;
}

}  // namespace

bool HashEntryNames(NameHash* hash, int count, EntryName name) {
  if (!ReserveNext(hash, count)) {
    ReleaseNameHash(hash);
    return false;
  }
  for (int e = hash->hashedCount; e < count; ++e) {
    hash->next[e] = 0;
    const char* text = name(e);
    if (text == nullptr) continue;
    if (!ReserveSlot(hash, name)) {
      ReleaseNameHash(hash);
      return false;
    }
    int slot = SlotOf(hash, text, name);
    if (hash->heads[slot] == 0) {
      hash->heads[slot] = e + 1;
      ++hash->distinctCount;
    } else {
      hash->next[hash->tails[slot] - 1] = e + 1;
    }
    hash->tails[slot] = e + 1;
  }
  hash->hashedCount = count;
  return true;
}

int FirstEntryNamed(const NameHash* hash, const char* wanted, EntryName name) {
  if (hash->slotCount == 0 || wanted == nullptr) return -1;
  return hash->heads[SlotOf(hash, wanted, name)] - 1;
}

int NextEntryNamed(const NameHash* hash, int entry) { return hash->next[entry] - 1; }

void ReleaseNameHash(NameHash* hash) {
  FreeMem(hash->heads);
  FreeMem(hash->tails);
  FreeMem(hash->next);
  *hash = NameHash{hash->cut, 0, nullptr, nullptr, nullptr, 0, 0, 0};
}

}  // namespace torvix
