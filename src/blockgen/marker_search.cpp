// The mask walk's search for the mask marker: the held mask file through
// the index of its marker positions, any other text with the standard
// search; the value variant, which compares with the upper-cased text,
// only where the text holds "//M(" or "//m(".
#include "blockgen/marker_search.h"

#include "blockgen/def_count.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// Returns true when the upper-cased text at p holds marker.
bool FoldedMarkerAt(const char* p, const char* marker) {
  size_t i = 0;
  for (; marker[i] != '\0'; ++i) {
    if (UpperAscii(p[i]) != marker[i]) break;  // also at the text's terminator
  }
  return marker[i] == '\0';
}

// Returns the first position at or after from where the upper-cased text
// holds marker, which begins with kMaskMarkerStart: such a position holds
// that start in either case of its letter, so only those are compared.
const char* FindFoldedMarkStart(const char* from, const char* marker) {
  static const char kLowerStart[] = "//m(";
  const char* upper = FindTextFar(from, kMaskMarkerStart);
  const char* lower = FindTextFar(from, kLowerStart);
  for (;;) {
    const char* p = upper == nullptr ? lower : lower == nullptr || upper < lower ? upper : lower;
    if (p == nullptr) return nullptr;
    if (FoldedMarkerAt(p, marker)) return p;
    if (p == upper)
      upper = FindTextFar(p + 1, kMaskMarkerStart);
    else
      lower = FindTextFar(p + 1, kLowerStart);
  }
}

// Returns the first position at or after from where the text holds the
// marker as the search looks for it, or null when there is none before
// the text's terminator.
const char* FindMarker(const MarkerSearch* search, const char* from) {
  // Every marker begins with kMaskMarkerStart (BuildMaskMarker puts it
  // first), so the folded search compares only where that start stands.
  if (search->folded) return FindFoldedMarkStart(from, search->marker);
  const char* indexed = nullptr;
  if (search->held != nullptr &&
      search->held->findMarker(search->text, from, search->marker, &indexed))
    return indexed;
  return FindTextFar(from, search->marker);
}

}  // namespace

StatusCode StartMarkerSearch(MarkerSearch* search, const CycleDescription* description,
                             const char* text, bool folded, size_t lineCapacity, char* scratch) {
  search->text = text;
  search->folded = folded;
  search->lineCapacity = lineCapacity;
  if (description->Mname == nullptr) return STATUS_OK;
  if (search->buffer.Alloc(kMaskMarkerCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  search->marker = BuildMaskMarker(description->Mname, search->buffer.get(), scratch);
  // The marker positions of a held mask file.
  return search->held != nullptr ? search->held->indexMarkers(text) : STATUS_OK;
}

const char* NextMarkerLine(const MarkerSearch* search, const char* cursor) {
  if (search->marker == nullptr) return cursor;
  size_t markerLength = TextLength(search->marker);
  for (const char* from = cursor;;) {
    const char* hit = FindMarker(search, from);
    if (hit == nullptr) return cursor + TextLength(cursor);
    // A line holds no CR or LF, so it starts after the last one before it.
    const char* lineStart = hit;
    while (lineStart > cursor && lineStart[-1] != '\r' && lineStart[-1] != '\n') --lineStart;
    // Cut: the walk reads a line's first lineCapacity - 1 bytes only.
    if (static_cast<size_t>(hit - lineStart) + markerLength <= search->lineCapacity - 1)
      return lineStart;
    from = hit + 1;
  }
}

bool MayHoldMaskDefinition(const MarkerSearch* search, const char* line) {
  return search->marker == nullptr || FindText(line, search->marker) != nullptr;
}

}  // namespace torvix
