// A fixed buffer that collects the writes to the reference file.  It is
// process-wide like the library's other state (one call at a time) and
// needs no allocation, so that the run obtains exactly the memory it did.
#include "reference/write_batch.h"

#include <cstring>

#include "text/file_io.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// Bytes collected before they are written out.
constexpr size_t kBatchCapacity = 64 * 1024;

struct WriteBatch {
  bool active;
  int descriptor;
  size_t length;
  char bytes[kBatchCapacity + 1];  // + 1: the collected text stays terminated
};
WriteBatch batch = {false, -1, 0, {}};

// Returns true when the collected bytes reached the file whole; the batch
// is empty afterwards.
bool WriteOut() {
  if (batch.length == 0) return true;
  batch.bytes[batch.length] = '\0';
  int written = WriteText(batch.descriptor, batch.bytes);
  bool whole = written >= 0 && static_cast<size_t>(written) == batch.length;
  batch.length = 0;
  return whole;
}

}  // namespace

void BeginWriteBatch(int descriptor) {
  batch.active = descriptor != -1;
  batch.descriptor = descriptor;
  batch.length = 0;
}

bool WriteBatchTakes(int descriptor) { return batch.active && batch.descriptor == descriptor; }

bool WriteIntoBatch(const char* text) {
  size_t length = TextLength(text);
  if (batch.length + length > kBatchCapacity && !WriteOut()) return false;
  // A text larger than the whole batch goes to the file at once.
  if (length > kBatchCapacity) {
    int written = WriteText(batch.descriptor, text);
    return written >= 0 && static_cast<size_t>(written) == length;
  }
  std::memcpy(batch.bytes + batch.length, text, length);
  batch.length += length;
  return true;
}

bool EndWriteBatch() {
  bool whole = !batch.active || WriteOut();
  DropWriteBatch();
  return whole;
}

void DropWriteBatch() {
  batch.active = false;
  batch.descriptor = -1;
  batch.length = 0;
}

}  // namespace torvix
