#include "text/line_reader.h"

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
}  // namespace

char* ReadLine(char* destination, size_t capacity, const char** cursor) {
  if (destination == nullptr || cursor == nullptr || *cursor == nullptr || capacity == 0)
    return nullptr;
  const char* p = *cursor;
  size_t stored = 0;
  for (;;) {
    char c = *p;
    if (c == '\0') {
      *cursor = p;
      if (stored == 0) return nullptr;
      destination[stored] = '\0';
      return destination;
    }
    if (c == '\r' || c == '\n') {
      *cursor = SkipLineEnd(p);
      destination[stored] = '\0';
      return destination;
    }
    // Truncation: once capacity - 1 bytes are stored, the rest of the line
    // is consumed and dropped.
    if (stored < capacity - 1) destination[stored++] = c;
    ++p;
  }
}

char* ReadCompactLine(char* destination, size_t capacity, const char** cursor) {
  if (destination == nullptr || cursor == nullptr || *cursor == nullptr || capacity == 0)
    return nullptr;
  const char* p = *cursor;
  size_t stored = 0;
  for (;;) {
    char c = *p;
    bool full = stored >= capacity - 1;
    if (c == '\0') {
      *cursor = p;
      if (stored == 0) return nullptr;
      destination[stored] = '\0';
      return destination;
    }
    if (c == '\r' || c == '\n') {
      *cursor = SkipLineEnd(p);
      destination[stored] = '\0';
      return destination;
    }
    if (!full && c == ';') {
      // A comment ends the line; the cursor stays on the ";".
      *cursor = p;
      destination[stored] = '\0';
      return destination;
    }
    // Truncation: a full destination drops every further byte up to the
    // line end, a ";" included.
    if (!full && !IsWhitespace(static_cast<unsigned char>(c))) destination[stored++] = c;
    ++p;
  }
}

}  // namespace torvix
