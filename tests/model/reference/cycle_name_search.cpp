// The model's duplicate test compares the new name with every stored one.
#include "reference/cycle_name_search.h"

#include "reference/cycle_name_list.h"
#include "text/text_ops.h"

namespace torvix {

StatusCode FindStoredCycleName(const char* name, bool* listed, int* slot) {
  *slot = -1;
  *listed = false;
  for (int i = 0; i < CycleNameList.count; ++i)
    if (CompareNoCase(CycleNameList.entries[i].name, name) == 0) *listed = true;
  return STATUS_OK;
}

}  // namespace torvix
