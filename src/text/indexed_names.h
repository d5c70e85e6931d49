// Tables of names kept in the order they were added, each entry an
// { int index; char* name; } record whose index is its position at
// insertion and whose name is a heap text owned by the table (the list of
// description files, the cycle names of a reference generation).
#ifndef TORVIX_TEXT_INDEXED_NAMES_H
#define TORVIX_TEXT_INDEXED_NAMES_H

#include <cstddef>

#include "text/memory.h"
#include "text/status_codes.h"
#include "text/text_ops.h"

namespace torvix {

// Appends a copy of name as the last entry of the table *entries of *count
// entries; 0, or STATUS_NO_MEMORY with the table as it was.
template <typename Entry>
StatusCode AppendIndexedName(Entry** entries, int* count, const char* name) {
  BufferSlot copy;
  if (copy.AllocCopy(name) != STATUS_OK) return STATUS_NO_MEMORY;
  Entry* entry = GrowByOne(entries, *count);
  if (entry == nullptr) return STATUS_NO_MEMORY;
  *entry = Entry{*count, copy.Release()};
  ++*count;
  return STATUS_OK;
}

// Returns the position from which the search for the entry with that
// index starts; held is the index of the entry at position index (-1 when
// there is none).  Entries are appended with index = their position, so
// the entry at that position is taken without a search; the search finds
// the same one.
int FirstPositionToSearch(int index, int held);

// Copies the name of the entry with that index into buffer: *capacity is
// the buffer's capacity on entry and the copied length on return, which is
// also returned; 0 (and *capacity 0) when there is no such entry, no buffer
// or no room for a terminator.  Cut: at most capacity - 1 characters are
// copied; the copy is always terminated.
template <typename Entry>
int CopyIndexedName(const Entry* entries, int count, int index, char* buffer, int* capacity) {
  if (capacity == nullptr) return 0;
  int room = *capacity;
  *capacity = 0;
  if (buffer == nullptr || room < 1) return 0;
  int held = index >= 0 && index < count ? entries[index].index : -1;
  for (int i = FirstPositionToSearch(index, held); i < count; ++i) {
    if (entries[i].index != index) continue;
    size_t length = TextLength(entries[i].name);
    if (length > static_cast<size_t>(room) - 1) length = static_cast<size_t>(room) - 1;
    CopyTextN(buffer, entries[i].name, length);
    buffer[length] = '\0';
    *capacity = static_cast<int>(length);
    return *capacity;
  }
  return 0;
}

}  // namespace torvix

#endif
