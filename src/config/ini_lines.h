// The lines of an INI text as the reader sees them: the kind of a trimmed
// line, the wanted names, the header and key parts and the value of a key
// line.  Shared by the reader's operations in config/.
#ifndef TORVIX_CONFIG_INI_LINES_H
#define TORVIX_CONFIG_INI_LINES_H

#include <cstddef>

#include "config/ini_reader.h"
#include "text/text_ops.h"

namespace torvix {

// Kinds of a trimmed line.
enum class LineKind { kEmpty, kComment, kHeader, kKey };

// Returns the kind of a line that has been trimmed at both ends.
inline LineKind KindOf(const char* line) {
  if (line[0] == '\0') return LineKind::kEmpty;
  if (line[0] == ';') return LineKind::kComment;
  if (line[0] == '[') return LineKind::kHeader;
  return LineKind::kKey;
}

// Returns true when the wanted name fits a name buffer of the given
// capacity; it is then copied there and upper-cased.  A name that does not
// fit can match no header or key part, since those come from lines of the
// same capacity.
inline bool PrepareWantedName(char* buffer, size_t capacity, const char* name) {
  if (TextLength(name) > capacity - 1) return false;
  UpperCase(CopyText(buffer, name));
  return true;
}

// Returns true when the header line (trimmed, first character "[") names
// the wanted section.  The name is the text after "[" up to the first "]"
// (or the end of the line), upper-cased and trimmed; scratch receives it.
inline bool HeaderMatches(const char* line, char* scratch, const char* wanted, bool wantedFits) {
  SectionHeaderName(line, scratch);
  return wantedFits && CompareNoCase(scratch, wanted) == 0;
}

// Returns scratch holding the key part of a key line: the text before its
// first "=" (or the whole line), upper-cased and trimmed.
inline char* KeyPartOf(const char* line, char* scratch) {
  CopyText(scratch, line);
  char* equals = FindChar(scratch, '=');
  if (equals != nullptr) *equals = '\0';
  return TrimBoth(UpperCase(scratch));
}

// Returns true when the key part of the key line (the text before its first
// "=", or the whole line) names the wanted key; scratch receives the part.
inline bool KeyMatches(const char* line, char* scratch, const char* wanted, bool wantedFits) {
  return wantedFits && CompareNoCase(KeyPartOf(line, scratch), wanted) == 0;
}

// Returns where the usable value of a trimmed key line stands, with
// *length its bytes; null when the line has none.  [equals, end) is the
// line from its first "=" on (equals == end: the line has none).  The
// value is the text after the "=", trimmed; nothing, or only double
// quotes, is no value; leading quotes are skipped and the value ends at the
// next quote, so a quoted value gives the text between its quotes.
inline const char* ValueSpan(const char* equals, const char* end, size_t* length) {
  if (equals == end) return nullptr;
  const char* value = equals + 1;
  while (end > value && IsWhitespace(static_cast<unsigned char>(end[-1]))) --end;
  while (value < end && IsWhitespace(static_cast<unsigned char>(*value))) ++value;
  while (value < end && *value == '"') ++value;
  if (value == end) return nullptr;
  const char* stop = value;
  while (stop < end && *stop != '"') ++stop;
  *length = static_cast<size_t>(stop - value);
  return value;
}

// Returns the usable value of a matching key line (trimmed), ended in
// place inside the line, or null when the line has none (ValueSpan).
inline char* ValueOf(char* line) {
  char* equals = FindChar(line, '=');
  if (equals == nullptr) return nullptr;
  size_t length = 0;
  char* value = const_cast<char*>(ValueSpan(equals, equals + TextLength(equals), &length));
  if (value != nullptr) value[length] = '\0';
  return value;
}

}  // namespace torvix

#endif
