// Positions of the mask markers in the held mask-file text, built on the
// first search in that text and kept until the cache lets the text go.
#include "blockgen/mask_marker_index.h"

#include <algorithm>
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
  size_t* byText;     // the same offsets, ordered by the text that follows them
  int count;
  int capacity;
};
MarkerIndex index = {nullptr, nullptr, nullptr, nullptr, 0, 0};

// The bytes from a marker start by which byText is ordered: more than any
// marker holds, so that the starts of the text that one marker begins
// stand next to each other there.
constexpr size_t kOrderedBytes = kMaskMarkerCapacity;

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
  // The starts by the text behind them; of starts whose first
  // kOrderedBytes bytes are equal, any may come first.
  if (index.count > 0) {
    index.byText = static_cast<size_t*>(
        ResizeMem(nullptr, static_cast<size_t>(index.count), sizeof *index.byText));
    if (index.byText == nullptr) {
      ReleaseMaskMarkerIndex();
      return false;
    }
    std::copy(index.positions, index.positions + index.count, index.byText);
    std::sort(index.byText, index.byText + index.count, [text](size_t a, size_t b) {
      return std::strncmp(text + a, text + b, kOrderedBytes) < 0;
    });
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

  // 2. The first indexed start from which the whole marker follows: of
  //    the starts the marker begins, which stand together in byText, the
  //    first at or after from.  A marker too long for that order (none
  //    that BuildMaskMarker makes) compares every start from there.
  size_t length = TextLength(marker);
  size_t offset = static_cast<size_t>(from - text);
  *hit = nullptr;
  if (length > kOrderedBytes) {
    for (int i = FirstAtOrAfter(offset); i < index.count; ++i) {
      const char* candidate = text + index.positions[i];
      if (std::strncmp(candidate, marker, length) == 0) {
        *hit = candidate;
        return true;
      }
    }
    return true;
  }
  const size_t* end = index.byText + index.count;
  const size_t* first = std::lower_bound(static_cast<const size_t*>(index.byText), end, marker,
                                         [text, length](size_t position, const char* wanted) {
                                           return std::strncmp(text + position, wanted, length) < 0;
                                         });
  for (const size_t* p = first; p < end && std::strncmp(text + *p, marker, length) == 0; ++p)
    if (*p >= offset && (*hit == nullptr || text + *p < *hit)) *hit = text + *p;
  return true;
}

void ReleaseMaskMarkerIndex() {
  FreeMem(index.positions);
  FreeMem(index.byText);
  index = MarkerIndex{nullptr, nullptr, nullptr, nullptr, 0, 0};
}

}  // namespace torvix
