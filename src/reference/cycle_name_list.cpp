// The list of cycle names of a reference generation: every name once, in
// any case, in the order met (the duplicate test is in
// cycle_name_search.cpp).
#include "reference/cycle_name_list.h"

#include "reference/cycle_name_search.h"
#include "text/indexed_names.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

CycleNameTable CycleNameList = {0, nullptr, 0, 0, nullptr};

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
  StatusCode found = FindStoredCycleName(name, &listed, &slot);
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
  return CopyIndexedName(CycleNameList.entries, CycleNameList.count, index, buffer, capacity);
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
