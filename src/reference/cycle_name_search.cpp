// The duplicate test of the cycle-name list: a hash over the folded
// names finds an equal stored name without comparing every one.
#include "reference/cycle_name_search.h"

#include "reference/cycle_name_list.h"
#include "text/memory.h"
#include "text/name_slots.h"
#include "text/text_ops.h"

namespace torvix {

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

}  // namespace

StatusCode FindStoredCycleName(const char* name, bool* listed, int* slot) {
  *slot = -1;
  *listed = false;
  if (!ReserveNameSlot()) return STATUS_NO_MEMORY;
  *slot = NameSlotOf(name);
  *listed = CycleNameList.slots[*slot] != 0;
  return STATUS_OK;
}

}  // namespace torvix
