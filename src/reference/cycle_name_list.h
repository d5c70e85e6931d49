// The list of cycle names that a reference generation collects from the
// section headers of the description files, each written as NAME().
#ifndef TORVIX_REFERENCE_CYCLE_NAME_LIST_H
#define TORVIX_REFERENCE_CYCLE_NAME_LIST_H

#include "text/status_codes.h"

namespace torvix {

// One collected cycle name.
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
// The collected names, empty at load, kept until ReleaseCycleNameList.
extern CycleNameTable CycleNameList;

// Trims name in place and appends it unless present; 0 or 837.
StatusCode AddCycleName(char* name);
// Copies the name of the record with that index into buffer (*capacity is
// its capacity on entry, the copied length on return); returns the length,
// 0 when there is no such record.
int GetCycleName(int index, char* buffer, int* capacity);
void ReleaseCycleNameList();

}  // namespace torvix

#endif
