#include "text/line_reader.h"

#include <cstring>

#include "text/text_ops.h"

namespace torvix {

namespace {
// Consumes the line end at *p (CR LF, LF CR, CR or LF); returns the
// position after it.
const char* SkipLineEnd(const char* p) {
  char first = *p++;
  if ((first == '\r' && *p == '\n') || (first == '\n' && *p == '\r')) ++p;
  return p;
}

// True for the terminator and the two line-end bytes: where a line ends.
bool EndsLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// Returns destination ended after its stored bytes, with *cursor after the
// line end at p, or on the terminator at p; null when the text ends at p
// with nothing stored, so that no line is left.
char* EndLine(char* destination, size_t stored, const char* p, const char** cursor) {
  if (*p == '\0') {
    *cursor = p;
    if (stored == 0) return nullptr;
  } else {
    *cursor = SkipLineEnd(p);
  }
  destination[stored] = '\0';
  return destination;
}

}  // namespace

const char* NextLine(const char** cursor, size_t capacity, size_t* stored) {
  // Every byte is kept, so the line is the run up to its first CR, LF or
  // terminator, of which the first capacity - 1 bytes count.
  const char* line = *cursor;
  size_t length = LineLength(line);
  *stored = length < capacity - 1 ? length : capacity - 1;
  const char* end = line + length;
  if (*end == '\0') {
    *cursor = end;
    if (*stored == 0) return nullptr;
  } else {
    *cursor = SkipLineEnd(end);
  }
  return line;
}

char* ReadLine(char* destination, size_t capacity, const char** cursor) {
  if (destination == nullptr || cursor == nullptr || *cursor == nullptr || capacity == 0)
    return nullptr;
  size_t stored = 0;
  const char* line = NextLine(cursor, capacity, &stored);
  if (line == nullptr) return nullptr;
  std::memmove(destination, line, stored);
  destination[stored] = '\0';
  return destination;
}

char* ReadCompactLine(char* destination, size_t capacity, const char** cursor) {
  if (destination == nullptr || cursor == nullptr || *cursor == nullptr || capacity == 0)
    return nullptr;
  const char* p = *cursor;
  size_t stored = 0;
  for (;;) {
    char c = *p;
    bool full = stored >= capacity - 1;
    if (EndsLine(c)) return EndLine(destination, stored, p, cursor);
    if (!full && c == ';') {
      // A comment ends the line; the cursor stays on the ";".
      *cursor = p;
      destination[stored] = '\0';
      return destination;
    }
    if (IsWhitespace(static_cast<unsigned char>(c))) {
      ++p;
      continue;
    }
    // Truncation: once capacity - 1 bytes are stored, every further byte up
    // to the line end (a ";" included) is consumed and dropped.
    if (!full) destination[stored++] = c;
    ++p;
  }
}

}  // namespace torvix
