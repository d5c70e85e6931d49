// Line readers: walk a zero-terminated text with a cursor, one line per
// call.  A line ends at CR LF, LF CR, CR or LF.
#ifndef TORVIX_TEXT_LINE_READER_H
#define TORVIX_TEXT_LINE_READER_H

#include <cstddef>

namespace torvix {

// Returns destination holding the next line (every byte but CR and LF), or
// null when there is no further line.  Bytes beyond capacity - 1 are
// dropped and the rest of the line is skipped.
char* ReadLine(char* destination, size_t capacity, const char** cursor);

// Returns where the next line starts in the text, with *stored set to the
// number of its bytes that ReadLine at capacity keeps and *cursor moved as
// ReadLine moves it; null when ReadLine gives no further line.  Nothing is
// copied: for callers that only look at the line, or copy part of it.
// capacity must be at least 1.
const char* NextLine(const char** cursor, size_t capacity, size_t* stored);

// Returns the start of the next line at or after cursor (a line start)
// that ReadLine at capacity may give with a "[" as its first byte once
// trimmed, or null when no line before the text's end does.  The lines
// passed over give no such line (bracket_line.cpp).
const char* NextBracketLine(const char* cursor, size_t capacity);

// Like ReadLine, but drops whitespace and ends before a ";" (the cursor then
// stays on the ";") while the destination is not full.  The destination may
// lie inside the text being read: its output never overtakes its input.
char* ReadCompactLine(char* destination, size_t capacity, const char** cursor);

}  // namespace torvix

#endif
