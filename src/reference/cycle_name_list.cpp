// The list of cycle names of a reference generation: every name once, in
// any case, in the order met, with a hash over the folded names for the
// duplicate test.
#include "reference/cycle_name_list.h"

#include "text/acceleration.h"
#include "text/indexed_names.h"
#include "text/memory.h"
#include "text/name_slots.h"
#include "text/text_ops.h"

namespace torvix {

CycleNameTable CycleNameList = {0, nullptr, 0, 0, nullptr};

namespace {

// The duplicate test of AddCycleName hashes at most this many leading
// characters of a name: names equal by that test agree in them.
constexpr size_t kHashedNameLength = 63;
// First number of hash slots of CycleNameList; they double when half full.
constexpr int kInitialNameSlots = 256;

// Returns the first hash slot of name's probe sequence that is free or
// holds a stored name equal to it (the equality of the linear test).
int NameSlotOf(const char* name) {
  return ProbeNameSlot(
      CycleNameList.slots, CycleNameList.slotCount, HashFoldedName(name, kHashedNameLength),
      [name](int held) { return CompareNoCase(CycleNameList.entries[held].name, name) == 0; });
}

// Returns true once the hash slots cover every stored name and have room
// for one more (at most half of them in use); false for lack of memory.
// Slots built while the hash was switched off are rebuilt here.
bool ReserveNameSlot() {
  int needed = CycleNameList.count + 1;
  if (CycleNameList.slotCount != 0 && CycleNameList.hashedCount == CycleNameList.count &&
      needed * 2 <= CycleNameList.slotCount)
    return true;
  int slotCount = CycleNameList.slotCount == 0 ? kInitialNameSlots : CycleNameList.slotCount;
  while (needed * 2 > slotCount) slotCount *= 2;
  int* slots = static_cast<int*>(AllocZeroed(static_cast<size_t>(slotCount), sizeof(int)));
  if (slots == nullptr) return false;
  FreeMem(CycleNameList.slots);
  CycleNameList.slots = slots;
  CycleNameList.slotCount = slotCount;
  // Names stored twice cannot occur, so each takes a free slot of its own.
  for (int i = 0; i < CycleNameList.count; ++i)
    CycleNameList.slots[NameSlotOf(CycleNameList.entries[i].name)] = i + 1;
  CycleNameList.hashedCount = CycleNameList.count;
  return true;
}

// Returns 0 with *listed telling whether a stored name equals name: through
// the hash slots, or with the hash switched off by comparing name with
// every stored one.  *slot is the free slot for name, or -1 when the slots
// are not in use.  837 when the slots cannot grow: like a name whose copy
// cannot be had, the name is then not added.
StatusCode FindListedName(const char* name, bool* listed, int* slot) {
  *slot = -1;
  *listed = false;
  if (AccelerationEnabled.nameHash) {
    if (!ReserveNameSlot()) return STATUS_NO_MEMORY;
    *slot = NameSlotOf(name);
    *listed = CycleNameList.slots[*slot] != 0;
    return STATUS_OK;
  }
  for (int i = 0; i < CycleNameList.count; ++i)
    if (CompareNoCase(CycleNameList.entries[i].name, name) == 0) {
      *listed = true;
      break;
    }
  return STATUS_OK;
}

}  // namespace

StatusCode AddCycleName(char* name) {
  // 1. No name adds nothing.
  if (name == nullptr) return STATUS_OK;

  // 2. Trimmed; an empty name or a comment adds nothing.
  TrimBoth(name);
  if (name[0] == '\0' || name[0] == ';') return STATUS_OK;

  // 3. A name already listed, in any case, is not added again.  Whole
  //    names are compared, so that two long names that differ only after
  //    their 63rd character are kept apart and one long name is never
  //    listed twice.
  bool listed = false;
  int slot = -1;
  StatusCode found = FindListedName(name, &listed, &slot);
  if (found != STATUS_OK) return found;
  if (listed) return STATUS_OK;

  // 4. Appended at the end; without memory the list stays as it was.
  if (AppendIndexedName(&CycleNameList.entries, &CycleNameList.count, name) != STATUS_OK)
    return STATUS_NO_MEMORY;
  // The new name takes the slot its test found free.
  if (slot >= 0) {
    CycleNameList.slots[slot] = CycleNameList.count;
    CycleNameList.hashedCount = CycleNameList.count;
  }
  return STATUS_OK;
}

int GetCycleName(int index, char* buffer, int* capacity) {
  return CopyIndexedName(CycleNameList.entries, CycleNameList.count, index,
                         AccelerationEnabled.directSlots, buffer, capacity);
}

void ReleaseCycleNameList() {
  for (int i = 0; i < CycleNameList.count; ++i) FreeBuffer(&CycleNameList.entries[i].name);
  CycleNameList.entries = static_cast<CycleNameEntry*>(FreeMem(CycleNameList.entries));
  CycleNameList.count = 0;
  CycleNameList.slots = static_cast<int*>(FreeMem(CycleNameList.slots));
  CycleNameList.slotCount = 0;
  CycleNameList.hashedCount = 0;
}

}  // namespace torvix
