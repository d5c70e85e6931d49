// Batched writing of the reference file: the many short writes of a
// generation run (one per record line) are collected and handed to the
// file in large pieces.  The file receives the same bytes in the same
// order; only the number of write requests changes.
#ifndef TORVIX_REFERENCE_WRITE_BATCH_H
#define TORVIX_REFERENCE_WRITE_BATCH_H

namespace torvix {

// Starts collecting the writes to descriptor.
void BeginWriteBatch(int descriptor);

// Returns true when a batch collects the writes to descriptor.
bool WriteBatchTakes(int descriptor);

// Returns true when text was taken into the batch, after writing out the
// collected bytes when the batch was full; false when that write did not
// reach the file whole.
bool WriteIntoBatch(const char* text);

// Returns true when every collected byte reached the file; ends the batch.
bool EndWriteBatch();

// Drops what was collected and ends the batch (the run gave up the file).
void DropWriteBatch();

// A batch for one file while it lives; what it still holds when it goes
// is dropped.
class WriteBatchScope {
 public:
  explicit WriteBatchScope(int descriptor) { BeginWriteBatch(descriptor); }
  ~WriteBatchScope() { DropWriteBatch(); }
  WriteBatchScope(const WriteBatchScope&) = delete;
  WriteBatchScope& operator=(const WriteBatchScope&) = delete;
  // Returns true when every collected byte reached the file.
  bool End() { return EndWriteBatch(); }
};

}  // namespace torvix

#endif
