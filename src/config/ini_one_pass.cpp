// The reading of several keys of one section in one pass over the held
// text, each with the outcome of its own ReadIniValue.
#include <cstring>

#include "config/ini_lines.h"
#include "config/ini_reader.h"
#include "config/section_index.h"
#include "config/section_search.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {

namespace {
// Line and name buffers: those of ReadIniValue.
constexpr size_t kValueLineCapacity = kIniValueLineCapacity;
// Keys whose lengths a pass keeps (a description has eight).
constexpr int kKeptKeyLengths = 16;

// Returns true when the key part (length bytes at part) names key, the
// letters compared case-folded.
bool KeyPartIs(const char* part, size_t length, const char* key) {
  for (size_t i = 0; i < length; ++i)
    if (key[i] == '\0' || FoldCase(static_cast<unsigned char>(part[i])) !=
                              FoldCase(static_cast<unsigned char>(key[i])))
      return false;
  return key[length] == '\0';
}
}  // namespace

void ReadIniValues(const char* section, IniKeyLookup* keys, int count, int capacity,
                   const char* path, const char* text, const SectionIndex* index) {
  // 1. Keys whose lookup would not run leave the status untouched.
  for (int k = 0; k < count; ++k)
    keys[k] = IniKeyLookup{keys[k].key, keys[k].result, 0, false, STATUS_OK, false};
  if (text == nullptr || capacity < 1 || section == nullptr || path == nullptr ||
      section[0] == '\0' || path[0] == '\0')
    return;
  // Returns true when key k is looked up at all.
  auto runs = [&](int k) {
    return keys[k].key != nullptr && keys[k].key[0] != '\0' && keys[k].result != nullptr;
  };
  // Gives the status to every key that is looked up.
  auto setOpen = [&](StatusCode status) {
    for (int k = 0; k < count; ++k)
      if (runs(k)) {
        keys[k].statusSet = true;
        keys[k].status = status;
      }
  };

  // 2. Work buffers: current line, wanted section, and the scratch copy of
  //    the section search, which only a text without a section index needs.
  BufferSlot line, scratch, wantedSection;
  if (line.Alloc(kValueLineCapacity) != STATUS_OK ||
      wantedSection.Alloc(kValueLineCapacity) != STATUS_OK ||
      (index == nullptr && scratch.Alloc(kValueLineCapacity) != STATUS_OK)) {
    setOpen(STATUS_NO_MEMORY);
    return;
  }

  // 3. The section, found as ReadIniValue finds it.
  bool sectionFits = PrepareWantedName(wantedSection.get(), kValueLineCapacity, section);
  setOpen(STATUS_NOT_FOUND);
  const char* cursor = text;
  if (index != nullptr) {
    size_t bodyOffset = 0;
    if (!sectionFits || !FindIndexedSection(index, wantedSection.get(), &bodyOffset)) return;
    cursor = text + bodyOffset;
    if (Observing())
      ReportWalkLine(WalkStep::kSectionHeader, IndexedHeaderLine(text, bodyOffset), nullptr,
                     wantedSection.get());
  } else if (!FindSection(&cursor, line.get(), scratch.get(), kValueLineCapacity,
                          wantedSection.get(), sectionFits)) {
    return;
  }

  // 4. The section's lines once: the first key line whose key part matches
  //    a key decides that key, as it would decide its own lookup.  The key
  //    part is compared case-folded, so the key needs no upper-cased copy.
  setOpen(STATUS_DESCRIPTION_FAULTY);
  //    A key longer than a key part can be matches no line.
  //    The lengths of the first keys are kept, so that a key part is
  //    compared only with the keys of its length.
  int open = 0;
  bool everyKeyRuns = true;
  size_t keyLengths[kKeptKeyLengths] = {};
  for (int k = 0; k < count; ++k) {
    if (!runs(k)) {
      everyKeyRuns = false;
      continue;
    }
    size_t length = TextLength(keys[k].key);
    if (k < kKeptKeyLengths) keyLengths[k] = length;
    if (length > kValueLineCapacity - 1)
      keys[k].decided = true;
    else
      ++open;
  }
  for (;;) {
    const char* lineStart = cursor;
    if (open == 0) break;
    // The line as ReadLine keeps it, trimmed where it stands; only the
    // value of a line whose key part matches is copied.
    size_t stored = 0;
    const char* begin = NextLine(&cursor, kValueLineCapacity, &stored);
    if (begin == nullptr) break;
    const char* end = begin + stored;
    while (end > begin && IsWhitespace(static_cast<unsigned char>(end[-1]))) --end;
    while (begin < end && IsWhitespace(static_cast<unsigned char>(*begin))) ++begin;
    if (begin == end || *begin == ';') continue;  // empty or comment
    if (*begin == '[') return;                    // the next section
    // The key part: before the first "=" (or the whole line), trimmed.
    const char* keyEnd = begin;
    while (keyEnd < end && *keyEnd != '=') ++keyEnd;
    const char* equals = keyEnd;
    while (keyEnd > begin && IsWhitespace(static_cast<unsigned char>(keyEnd[-1]))) --keyEnd;
    const size_t keyLength = static_cast<size_t>(keyEnd - begin);
    bool valueTaken = false;
    const char* value = nullptr;
    size_t valueLength = 0;
    for (int k = 0; k < count; ++k) {
      if (keys[k].decided || (!everyKeyRuns && !runs(k))) continue;
      if (k < kKeptKeyLengths && keyLengths[k] != keyLength) continue;
      if (!KeyPartIs(begin, keyLength, keys[k].key)) continue;
      if (!valueTaken) {
        // The value where it stands; an observer is shown it as a text.
        value = ValueSpan(equals, end, &valueLength);
        if (value != nullptr && Observing()) {
          std::memcpy(line.get(), value, valueLength);
          line.get()[valueLength] = '\0';
          value = line.get();
        }
        valueTaken = true;
      }
      --open;
      keys[k].decided = true;
      if (Observing()) ReportWalkLine(WalkStep::kKeyLine, lineStart, value, keys[k].key);
      if (value == nullptr) continue;  // the key stays missing: 2002
      size_t room = static_cast<size_t>(capacity) - 1;
      size_t copied = room < valueLength ? room : valueLength;
      std::memcpy(keys[k].result, value, copied);
      keys[k].result[copied] = '\0';
      keys[k].status = STATUS_OK;
      keys[k].found = 1;
    }
  }
}

}  // namespace torvix
