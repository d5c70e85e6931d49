// The "(" of the held mask-file text by the four bytes before each, built
// on the first walk in that text and kept until the cache lets it go.
#include "blockgen/call_name_index.h"

#include <algorithm>
#include <cstdint>

#include "blockgen/mask_cache.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// Bytes before a "(" that file it.
constexpr size_t kKeyLength = 4;

struct Entry {
  uint32_t key;     // the bytes before the "(", upper-cased
  size_t position;  // offset of the "("
};

struct CallNameIndex {
  const char* text;  // the indexed text, null while there is none
  Entry* entries;    // ascending by key, then by position
  int count;
  int capacity;
};
CallNameIndex index = {nullptr, nullptr, 0, 0};

// Returns the key of the kKeyLength bytes before p, upper-cased.
uint32_t KeyBefore(const char* p) {
  uint32_t key = 0;
  for (size_t i = kKeyLength; i > 0; --i) {
    const char c = UpperAscii(p[-static_cast<std::ptrdiff_t>(i)]);
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

// The order of the entries; a function object, so that the sort and the
// search compare inline.
struct Before {
  bool operator()(const Entry& a, const Entry& b) const {
    return a.key != b.key ? a.key < b.key : a.position < b.position;
  }
};

// Returns true once the index holds every "(" of text that has kKeyLength
// bytes before it; false when memory runs out (the index is then empty).
bool Build(const char* text) {
  for (const char* p = FindCharFar(text, '('); p != nullptr; p = FindCharFar(p + 1, '(')) {
    if (static_cast<size_t>(p - text) < kKeyLength) continue;
    if (!ReserveTableEntry(&index.entries, &index.capacity, index.count, 256)) {
      ReleaseCallNameIndex();
      return false;
    }
    index.entries[index.count++] = Entry{KeyBefore(p), static_cast<size_t>(p - text)};
  }
  std::sort(index.entries, index.entries + index.count, Before());
  index.text = text;
  return true;
}

}  // namespace

StatusCode IndexHeldCallNames(const char* text) {
  if (text == nullptr || MaskFileCache.count == 0 || text != MaskFileCache.entries[0].text ||
      index.text == text)
    return STATUS_OK;
  ReleaseCallNameIndex();
  return Build(text) ? STATUS_OK : STATUS_NO_MEMORY;
}

bool FindIndexedCallName(const char* text, const char* from, const char* limit,
                         const char* callName, size_t n, const char** hit) {
  if (text == nullptr || text != index.text || from < text || n < kKeyLength + 1 ||
      callName[n - 1] != '(')
    return false;
  *hit = nullptr;
  // An upper-cased text holds no a-z.
  for (size_t i = 0; i < n; ++i)
    if (callName[i] >= 'a' && callName[i] <= 'z') return true;

  // The entries of the call name's key whose "(" closes a name that starts
  // at or after from, in the text's order.
  Entry first{KeyBefore(callName + n - 1), static_cast<size_t>(from - text) + n - 1};
  for (const Entry* e =
           std::lower_bound(index.entries, index.entries + index.count, first, Before());
       e < index.entries + index.count && e->key == first.key; ++e) {
    const char* start = text + e->position - (n - 1);
    if (limit != nullptr && start >= limit) return true;
    if (HoldsAt(start, callName, n, true)) {
      *hit = start;
      return true;
    }
  }
  return true;
}

void ReleaseCallNameIndex() {
  FreeMem(index.entries);
  index = CallNameIndex{nullptr, nullptr, 0, 0};
}

}  // namespace torvix
