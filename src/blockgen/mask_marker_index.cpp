// Positions of the mask markers in the held mask-file text, built on the
// first search in that text and kept until the cache lets the text go.
#include "blockgen/mask_marker_index.h"

#include <cstddef>
#include <cstring>

#include "blockgen/mask_cache.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

struct MarkerIndex {
  const char* text;   // the indexed text, null while there is none
  const char* end;    // its first zero byte: no search goes beyond it
  size_t* positions;  // offsets of every kMaskMarkerStart, ascending
  int count;
  int capacity;
};
MarkerIndex index = {nullptr, nullptr, nullptr, 0, 0};

// Returns true once the index holds every marker start of text; false when
// memory runs out (the index is then empty).
bool Build(const char* text) {
  for (const char* p = std::strstr(text, kMaskMarkerStart); p != nullptr;
       p = std::strstr(p + kMaskMarkerStartLength, kMaskMarkerStart)) {
    if (!ReserveTableEntry(&index.positions, &index.capacity, index.count, 128)) {
      ReleaseMaskMarkerIndex();
      return false;
    }
    index.positions[index.count++] = static_cast<size_t>(p - text);
  }
  index.text = text;
  index.end = text + TextLength(text);
  return true;
}

// Returns the first index entry at or after offset.
int FirstAtOrAfter(size_t offset) {
  int low = 0, high = index.count;
  while (low < high) {
    int middle = low + (high - low) / 2;
    if (index.positions[middle] < offset)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// Returns true when marker begins with kMaskMarkerStart (as every mask
// marker does), so that a search for it need only compare where that start
// occurs.
bool BeginsWithMarkerStart(const char* marker) {
  return std::strncmp(marker, kMaskMarkerStart, kMaskMarkerStartLength) == 0;
}

}  // namespace

StatusCode IndexHeldMaskMarkers(const char* text) {
  if (text == nullptr || MaskFileCache.count == 0 || text != MaskFileCache.entries[0].text ||
      index.text == text)
    return STATUS_OK;
  ReleaseMaskMarkerIndex();
  return Build(text) ? STATUS_OK : STATUS_NO_MEMORY;
}

bool FindIndexedMarker(const char* text, const char* from, const char* marker, const char** hit) {
  // 1. Only the indexed text, and only markers that begin as every mask
  //    marker does (the start occurs only at indexed positions, and two
  //    starts never overlap).
  if (text == nullptr || text != index.text || from < text || from > index.end ||
      !BeginsWithMarkerStart(marker))
    return false;

  // 2. The first indexed start from which the whole marker follows.
  size_t length = TextLength(marker);
  for (int i = FirstAtOrAfter(static_cast<size_t>(from - text)); i < index.count; ++i) {
    const char* candidate = text + index.positions[i];
    if (std::strncmp(candidate, marker, length) == 0) {
      *hit = candidate;
      return true;
    }
  }
  *hit = nullptr;
  return true;
}

void ReleaseMaskMarkerIndex() {
  FreeMem(index.positions);
  index = MarkerIndex{nullptr, nullptr, nullptr, 0, 0};
}

}  // namespace torvix
