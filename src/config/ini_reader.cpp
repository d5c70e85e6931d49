// INI text reader: values of one key and whole section bodies, read from
// the top of the text on every call.
#include "config/ini_reader.h"

#include "config/section_index.h"
#include "text/acceleration.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// Line and name buffers of ReadIniValue: 511 characters and a terminator.
constexpr size_t kValueLineCapacity = kIniValueLineCapacity;
// Line and name buffers of ReadIniSectionBody: 255 characters and a
// terminator.
constexpr size_t kBodyLineCapacity = 256;
// First capacity of a section body; it doubles whenever a line does not fit.
constexpr size_t kBodyInitialCapacity = 256;

// Kinds of a trimmed line.
enum class LineKind { kEmpty, kComment, kHeader, kKey };

// Returns the kind of a line that has been trimmed at both ends.
LineKind KindOf(const char* line) {
  if (line[0] == '\0') return LineKind::kEmpty;
  if (line[0] == ';') return LineKind::kComment;
  if (line[0] == '[') return LineKind::kHeader;
  return LineKind::kKey;
}

// Returns true when the wanted name fits a name buffer of the given
// capacity; it is then copied there and upper-cased.  A name that does not
// fit can match no header or key part, since those come from lines of the
// same capacity.
bool PrepareWantedName(char* buffer, size_t capacity, const char* name) {
  if (TextLength(name) > capacity - 1) return false;
  UpperCase(CopyText(buffer, name));
  return true;
}

// Returns true when the header line (trimmed, first character "[") names
// the wanted section.  The name is the text after "[" up to the first "]"
// (or the end of the line), upper-cased and trimmed; scratch receives it.
bool HeaderMatches(const char* line, char* scratch, const char* wanted, bool wantedFits) {
  SectionHeaderName(line, scratch);
  return wantedFits && CompareNoCase(scratch, wanted) == 0;
}

// Returns scratch holding the key part of a key line: the text before its
// first "=" (or the whole line), upper-cased and trimmed.
char* KeyPartOf(const char* line, char* scratch) {
  CopyText(scratch, line);
  char* equals = FindChar(scratch, '=');
  if (equals != nullptr) *equals = '\0';
  return TrimBoth(UpperCase(scratch));
}

// Returns true when the key part of the key line (the text before its first
// "=", or the whole line) names the wanted key; scratch receives the part.
bool KeyMatches(const char* line, char* scratch, const char* wanted, bool wantedFits) {
  return wantedFits && CompareNoCase(KeyPartOf(line, scratch), wanted) == 0;
}

// Returns true when the text consists of double-quote characters only.
bool OnlyQuotes(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (*p != '"') return false;
  return true;
}

// Returns the usable value of a matching key line (trimmed), rewritten in
// place inside the line, or null when the line has none: no "=", nothing
// or only whitespace after it, or only double quotes.
char* ValueOf(char* line) {
  char* equals = FindChar(line, '=');
  if (equals == nullptr) return nullptr;
  char* value = TrimBoth(equals + 1);
  if (value[0] == '\0' || OnlyQuotes(value)) return nullptr;
  // Leading quotes are skipped and the value ends at the next quote, so a
  // quoted value gives the text between its quotes.
  while (*value == '"') ++value;
  char* quote = FindChar(value, '"');
  if (quote != nullptr) *quote = '\0';
  return value;
}

// Returns the byte with A-Z folded to a-z, as CompareNoCase folds it.
unsigned char Folded(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Returns true when the header line that begins at lineStart (its first
// byte once trimmed is "[") may name the wanted section as the line scan
// reads it: the first byte of its name, the line cut at capacity - 1 bytes
// and trimmed, agrees with the wanted name's first byte.
bool MayNameSection(const char* lineStart, size_t capacity, const char* wanted) {
  const char* cut = lineStart + (capacity - 1);  // the scan keeps the bytes before it
  const char* name = FindChar(lineStart, '[') + 1;
  while (name < cut && *name != '\0' && *name != '\r' && *name != '\n' &&
         IsWhitespace(static_cast<unsigned char>(*name)))
    ++name;
  bool empty = name >= cut || *name == '\0' || *name == '\r' || *name == '\n' || *name == ']';
  if (empty || wanted[0] == '\0') return empty == (wanted[0] == '\0');
  return Folded(*name) == Folded(wanted[0]);
}

// Returns what the line scan of FindSection returns, going from one header
// line to the next instead of reading every line; only the header lines
// that may name the section are read, as the scan reads them.
bool SearchSectionHeader(const char** cursor, char* line, char* scratch, size_t capacity,
                         const char* wanted, bool wantedFits) {
  if (!wantedFits) return false;  // no header can match
  const char* next = *cursor;
  for (const char* lineStart = NextBracketLine(next, capacity); lineStart != nullptr;
       lineStart = NextBracketLine(next, capacity)) {
    next = lineStart;
    ReadLine(line, capacity, &next);
    if (!MayNameSection(lineStart, capacity, wanted)) continue;
    TrimBoth(line);
    if (KindOf(line) == LineKind::kHeader && HeaderMatches(line, scratch, wanted, wantedFits)) {
      *cursor = next;
      return true;
    }
  }
  return false;
}

// Returns true when cursor reaches a header naming the wanted section; the
// cursor then stands on the line after the header.  line and scratch are
// work buffers of the given capacity.  (When it returns false the cursor
// is of no further use.)
bool FindSection(const char** cursor, char* line, char* scratch, size_t capacity,
                 const char* wanted, bool wantedFits) {
  if (AccelerationEnabled.headerSearch)
    return SearchSectionHeader(cursor, line, scratch, capacity, wanted, wantedFits);
  while (ReadLine(line, capacity, cursor) != nullptr) {
    TrimBoth(line);
    if (KindOf(line) == LineKind::kHeader && HeaderMatches(line, scratch, wanted, wantedFits))
      return true;
  }
  return false;
}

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
  } else if (!FindSection(&cursor, line.get(), scratch.get(), kValueLineCapacity,
                          wantedSection.get(), sectionFits)) {
    return 0;
  }

  // 6. The lines of that section, up to the next line that starts with "[".
  //    The first key line whose key part matches decides the outcome.
  *status = STATUS_DESCRIPTION_FAULTY;
  while (ReadLine(line.get(), kValueLineCapacity, &cursor) != nullptr) {
    TrimBoth(line.get());
    LineKind kind = KindOf(line.get());
    if (kind == LineKind::kEmpty || kind == LineKind::kComment) continue;
    if (kind == LineKind::kHeader) return 0;
    if (!KeyMatches(line.get(), scratch.get(), wantedKey.get(), keyFits)) continue;

    // 7. The value after the first "=", trimmed and without its quotes.
    const char* value = ValueOf(line.get());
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

  // 2. Work buffers: current line, scratch copy and wanted section.
  BufferSlot line, scratch, wantedSection;
  if (line.Alloc(kValueLineCapacity) != STATUS_OK ||
      scratch.Alloc(kValueLineCapacity) != STATUS_OK ||
      wantedSection.Alloc(kValueLineCapacity) != STATUS_OK) {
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
  } else if (!FindSection(&cursor, line.get(), scratch.get(), kValueLineCapacity,
                          wantedSection.get(), sectionFits)) {
    return;
  }

  // 4. The section's lines once: the first key line whose key part matches
  //    a key decides that key, as it would decide its own lookup.  The key
  //    part is compared case-folded, so the key needs no upper-cased copy.
  setOpen(STATUS_DESCRIPTION_FAULTY);
  //    A key longer than a key part can be matches no line.
  int open = 0;
  for (int k = 0; k < count; ++k) {
    if (!runs(k)) continue;
    if (TextLength(keys[k].key) > kValueLineCapacity - 1)
      keys[k].decided = true;
    else
      ++open;
  }
  while (open > 0 && ReadLine(line.get(), kValueLineCapacity, &cursor) != nullptr) {
    TrimBoth(line.get());
    LineKind kind = KindOf(line.get());
    if (kind == LineKind::kEmpty || kind == LineKind::kComment) continue;
    if (kind == LineKind::kHeader) return;
    KeyPartOf(line.get(), scratch.get());
    bool valueTaken = false;
    const char* value = nullptr;
    for (int k = 0; k < count; ++k) {
      if (!runs(k) || keys[k].decided) continue;
      if (CompareNoCase(scratch.get(), keys[k].key) != 0) continue;
      if (!valueTaken) {
        value = ValueOf(line.get());
        valueTaken = true;
      }
      --open;
      keys[k].decided = true;
      if (value == nullptr) continue;  // the key stays missing: 2002
      size_t room = static_cast<size_t>(capacity) - 1;
      CopyTextN(keys[k].result, value, room);
      keys[k].result[room < TextLength(value) ? room : TextLength(value)] = '\0';
      keys[k].status = STATUS_OK;
      keys[k].found = 1;
    }
  }
}

bool ReadIniSectionBody(const char* section, char** body, const char* path, StatusCode* status) {
  // A memory failure is told apart from "no section" through *status, so
  // that a caller never takes a file it could not read for one without the
  // section.
  StatusCode ignored = STATUS_OK;
  if (status == nullptr) status = &ignored;
  // 1. Invalid arguments.
  if (section == nullptr || body == nullptr || path == nullptr || section[0] == '\0' ||
      path[0] == '\0')
    return false;

  // 2. The whole file.
  BufferSlot fileText;
  StatusCode read = ReadWholeFileInto(&fileText, path);
  if (fileText.get() == nullptr) {
    if (read == STATUS_NO_MEMORY) *status = STATUS_NO_MEMORY;
    return false;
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
  const char* cursor = fileText.get();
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
  while (ReadLine(line.get(), kBodyLineCapacity, &cursor) != nullptr) {
    TrimBoth(line.get());
    LineKind kind = KindOf(line.get());
    if (kind == LineKind::kEmpty || kind == LineKind::kComment) continue;
    if (kind == LineKind::kHeader) break;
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
