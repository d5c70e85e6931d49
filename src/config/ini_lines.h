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

// Returns true when the text consists of double-quote characters only.
inline bool OnlyQuotes(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (*p != '"') return false;
  return true;
}

// Returns the usable value of a matching key line (trimmed), rewritten in
// place inside the line, or null when the line has none: no "=", nothing
// or only whitespace after it, or only double quotes.
inline char* ValueOf(char* line) {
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

}  // namespace torvix

#endif
