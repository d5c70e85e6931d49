// The model collects nothing: every line of the reference file is its own
// write request.
#include "reference/write_batch.h"

namespace torvix {

void BeginWriteBatch(int) {}

bool WriteBatchTakes(int) { return false; }

bool WriteIntoBatch(const char*) { return false; }

bool EndWriteBatch() { return true; }

void DropWriteBatch() {}

}  // namespace torvix
