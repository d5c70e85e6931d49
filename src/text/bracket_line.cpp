// The search of a text for the next line that may begin with "[" once
// trimmed: the INI reader's section search, the section index and the
// collection of cycle names read only those lines.
#include "text/line_reader.h"
#include "text/text_ops.h"

namespace torvix {

const char* NextBracketLine(const char* cursor, size_t capacity) {
  if (cursor == nullptr || capacity == 0) return nullptr;
  // A line holds no CR or LF, so the line of a "[" begins after the last
  // of them before it.  The search back for it stops at the previous "[":
  // a "[" behind another one on its line does not begin it.
  const char* previous = nullptr;
  for (const char* open = FindCharFar(cursor, '['); open != nullptr;
       previous = open, open = FindCharFar(open + 1, '[')) {
    const char* limit = previous != nullptr ? previous + 1 : cursor;
    const char* lineStart = open;
    while (lineStart > limit && lineStart[-1] != '\r' && lineStart[-1] != '\n') --lineStart;
    if (previous != nullptr && lineStart == limit) continue;
    // Cut: ReadLine keeps the first capacity - 1 bytes of a line.
    if (static_cast<size_t>(open - lineStart) >= capacity - 1) continue;
    bool blank = true;
    for (const char* p = lineStart; p < open && blank; ++p)
      blank = IsWhitespace(static_cast<unsigned char>(*p));
    if (blank) return lineStart;
  }
  return nullptr;
}

}  // namespace torvix
