// The value list of a cycle call as the operator wrote it: the text after
// the call's "(".  A double quote opens a string that runs to the next
// double quote.  Outside strings "(" raises the depth and ")" lowers it;
// the list ends at its closing parenthesis, the first ")" outside strings
// at depth 0, and its values are separated by the commas outside strings
// at depth 0.  So SIN(30), ATAN2(1,2) and "A,B" are one value each.
//
// Template lines and stored call lines are written by the panel's own
// files and keep their simpler rules (first ")", every comma).
#ifndef TORVIX_TEXT_VALUE_LIST_H
#define TORVIX_TEXT_VALUE_LIST_H

#include <cstddef>

namespace torvix {

// Returns the closing parenthesis of the value list values, or null when
// the list has none before the end of the text.
const char* FindValueListClose(const char* values);
// Returns the number of separators of the value list values (before its
// closing parenthesis, or its end).
int CountValueSeparators(const char* values);
// Returns the n-th separator (n from 1) of the value list values, or null
// when it has fewer.
const char* FindValueSeparator(const char* values, int n);
// Returns true when the last value of the value list values is not empty:
// text stands between its last separator (or its start) and its closing
// parenthesis (or its end).
bool LastValuePresent(const char* values);

// Returns the number of commas in text before its first ")" (or its end):
// the simpler rule of template lines and stored call lines.
int CountCommasBeforeClose(const char* text);

// Copies the value text source into destination up to the first line end,
// without whitespace and up to a ";" comment, both only outside strings:
// inside a string every byte but a line end is kept.  destination holds at
// least TextLength(source) + 1 bytes; it may be the start of the buffer
// that source points into, since the copy never overtakes its reading.
// Returns destination; *stop (when given) receives where the copy stopped
// in source: at the ";" that starts the comment, a line end or the end.
char* CompactValueText(char* destination, const char* source, const char** stop = nullptr);

}  // namespace torvix

#endif
