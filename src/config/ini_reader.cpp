// INI text reader: values of one key and whole section bodies, read from
// the top of the text on every call.
#include "config/ini_reader.h"

#include "config/ini_lines.h"
#include "config/section_index.h"
#include "config/section_search.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {

namespace {

// Line and name buffers of ReadIniValue: 511 characters and a terminator.
constexpr size_t kValueLineCapacity = kIniValueLineCapacity;
// Line and name buffers of ReadIniSectionBody: 255 characters and a
// terminator.
constexpr size_t kBodyLineCapacity = 256;
// First capacity of a section body; it doubles whenever a line does not fit.
constexpr size_t kBodyInitialCapacity = 256;

// Returns true when body (capacity *bodyCapacity, holding bodyLength
// characters) was grown to hold needed more characters and a terminator.
bool GrowBody(char** body, size_t* bodyCapacity, size_t bodyLength, size_t needed) {
  size_t capacity = *bodyCapacity;
  while (capacity < bodyLength + needed + 1) capacity *= 2;
  if (capacity == *bodyCapacity) return true;
  void* grown = ResizeMem(*body, capacity, 1);
  if (grown == nullptr) return false;
  *body = static_cast<char*>(grown);
  *bodyCapacity = capacity;
  return true;
}

}  // namespace

char* SectionHeaderName(const char* line, char* name) {
  CopyText(name, line + 1);
  char* close = FindChar(name, ']');
  if (close != nullptr) *close = '\0';
  return TrimBoth(UpperCase(name));
}

int ReadIniValue(StatusCode* status, const char* section, const char* key, char* result,
                 int capacity, const char* path, const char* text, const SectionIndex* index) {
  // 1. Invalid arguments: nothing is read and nothing is written.
  if (status == nullptr || capacity < 1 || section == nullptr || key == nullptr ||
      result == nullptr || path == nullptr || section[0] == '\0' || key[0] == '\0' ||
      path[0] == '\0')
    return 0;

  // 2. The source text: the caller's, or the whole file.  A file that cannot
  //    be opened or is empty yields no text and leaves *status as it was, so
  //    that the status of an earlier file survives.  A file text that cannot
  //    be had for lack of memory is reported as STATUS_NO_MEMORY instead of
  //    passing for a missing file: a caller searching several files must not
  //    go on to a lower-ranked one.
  BufferSlot fileText;
  const char* source = text;
  if (source == nullptr) {
    StatusCode read = ReadWholeFileInto(&fileText, path);
    if (fileText.get() == nullptr) {
      if (read == STATUS_NO_MEMORY) *status = STATUS_NO_MEMORY;
      return 0;
    }
    source = fileText.get();
    if (Observing()) ReportWalk(WalkReport{WalkStep::kFileText, source, TextLength(source)});
  }

  // 3. Four work buffers: current line, scratch copy, wanted section and
  //    wanted key.  The slots release them (and the file text) on every way
  //    out.
  BufferSlot line, scratch, wantedSection, wantedKey;
  if (line.Alloc(kValueLineCapacity) != STATUS_OK ||
      scratch.Alloc(kValueLineCapacity) != STATUS_OK ||
      wantedSection.Alloc(kValueLineCapacity) != STATUS_OK ||
      wantedKey.Alloc(kValueLineCapacity) != STATUS_OK) {
    *status = STATUS_NO_MEMORY;
    return 0;
  }

  // 4. The wanted names, upper-cased but not trimmed.
  bool sectionFits = PrepareWantedName(wantedSection.get(), kValueLineCapacity, section);
  bool keyFits = PrepareWantedName(wantedKey.get(), kValueLineCapacity, key);
  *status = STATUS_NOT_FOUND;

  // 5. The first header that names the section; a later section of the same
  //    name is never reached.  With an index of the held text the position
  //    after that header is looked up instead of scanned for.
  const char* cursor = source;
  if (index != nullptr && text != nullptr) {
    size_t bodyOffset = 0;
    if (!sectionFits || !FindIndexedSection(index, wantedSection.get(), &bodyOffset)) return 0;
    cursor = source + bodyOffset;
    if (Observing())
      ReportWalkLine(WalkStep::kSectionHeader, IndexedHeaderLine(source, bodyOffset), nullptr,
                     wantedSection.get());
  } else if (!FindSection(&cursor, line.get(), scratch.get(), kValueLineCapacity,
                          wantedSection.get(), sectionFits)) {
    return 0;
  }

  // 6. The lines of that section, up to the next line that starts with "[".
  //    The first key line whose key part matches decides the outcome.
  *status = STATUS_DESCRIPTION_FAULTY;
  for (;;) {
    const char* lineStart = cursor;
    if (ReadLine(line.get(), kValueLineCapacity, &cursor) == nullptr) break;
    TrimBoth(line.get());
    LineKind kind = KindOf(line.get());
    if (kind == LineKind::kEmpty || kind == LineKind::kComment) continue;
    if (kind == LineKind::kHeader) return 0;
    if (!KeyMatches(line.get(), scratch.get(), wantedKey.get(), keyFits)) continue;

    // 7. The value after the first "=", trimmed and without its quotes.
    const char* value = ValueOf(line.get());
    if (Observing()) ReportWalkLine(WalkStep::kKeyLine, lineStart, value, key);
    if (value == nullptr) return 0;

    // 8. Found.  Cut: a value of capacity - 1 characters or more is stored
    //    as its first capacity - 1 characters.
    size_t room = static_cast<size_t>(capacity) - 1;
    CopyTextN(result, value, room);
    result[room < TextLength(value) ? room : TextLength(value)] = '\0';
    *status = STATUS_OK;
    return 1;
  }

  // 9. End of the text inside the section: the key is missing.
  return 0;
}

bool ReadIniSectionBody(const char* section, char** body, const char* path, StatusCode* status,
                        const char* text) {
  // A memory failure is told apart from "no section" through *status, so
  // that a caller never takes a file it could not read for one without the
  // section.
  StatusCode ignored = STATUS_OK;
  if (status == nullptr) status = &ignored;
  // 1. Invalid arguments.
  if (section == nullptr || body == nullptr || path == nullptr || section[0] == '\0' ||
      path[0] == '\0')
    return false;

  // 2. The caller's text, or the whole file.
  BufferSlot fileText;
  if (text == nullptr) {
    StatusCode read = ReadWholeFileInto(&fileText, path);
    if (fileText.get() == nullptr) {
      if (read == STATUS_NO_MEMORY) *status = STATUS_NO_MEMORY;
      return false;
    }
    text = fileText.get();
  }

  // 3. Three work buffers: current line, scratch copy, wanted section.
  BufferSlot line, scratch, wanted;
  if (line.Alloc(kBodyLineCapacity) != STATUS_OK || scratch.Alloc(kBodyLineCapacity) != STATUS_OK ||
      wanted.Alloc(kBodyLineCapacity) != STATUS_OK) {
    *status = STATUS_NO_MEMORY;
    return false;
  }

  // 4. The first header that names the section.
  bool wantedFits = PrepareWantedName(wanted.get(), kBodyLineCapacity, section);
  const char* cursor = text;
  if (!FindSection(&cursor, line.get(), scratch.get(), kBodyLineCapacity, wanted.get(), wantedFits))
    return false;

  // 5. Collect every content line, trimmed and followed by "\n", up to the
  //    next line that starts with "[".  The body starts empty and doubles
  //    whenever a line does not fit; if it cannot grow it is dropped.
  BufferSlot collected;
  size_t collectedCapacity = kBodyInitialCapacity;
  size_t collectedLength = 0;
  if (collected.Alloc(collectedCapacity) != STATUS_OK) {
    *status = STATUS_NO_MEMORY;
    return false;
  }
  const bool observing = Observing();
  for (const char* lineStart = cursor; ReadLine(line.get(), kBodyLineCapacity, &cursor) != nullptr;
       lineStart = cursor) {
    TrimBoth(line.get());
    LineKind kind = KindOf(line.get());
    if (kind == LineKind::kEmpty || kind == LineKind::kComment) continue;
    if (kind == LineKind::kHeader) {
      if (observing) ReportWalkLine(WalkStep::kSectionEnd, lineStart, nullptr, section);
      break;
    }
    if (observing) ReportWalkLine(WalkStep::kBodyLine, lineStart, line.get(), section);
    size_t length = TextLength(line.get());
    if (!GrowBody(collected.slot(), &collectedCapacity, collectedLength, length + 1)) {
      *status = STATUS_NO_MEMORY;
      return false;
    }
    CopyText(collected.get() + collectedLength, line.get());
    collectedLength += length;
    CopyText(collected.get() + collectedLength, "\n");
    collectedLength += 1;
  }

  // 6. A body with at least one line goes to the caller.
  if (collectedLength == 0) return false;
  *body = collected.Release();
  return true;
}

}  // namespace torvix
