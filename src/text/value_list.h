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

// Which commas of a template's field text count when the fields that a
// call lacks are looked for: a template line's those before its first ")",
// a stored call's every one.
enum class FieldCommas { kBeforeClose, kAll };

// How a call's value list is fitted to a template of fieldCommas + 1
// fields (a template line's parameter text or a stored call's text after
// its "("): keptEnd is where the call's values end in values (before the
// separator of the first value too many, else at the list's close or the
// end of the text); fill is null when the call has as many values as the
// template has fields or more, else where the template's fields after the
// call's begin in fields.  A call whose last value is present fills the
// template's field at its position, so then fill starts at that field's
// comma (when it has one).
struct ValueFit {
  const char* keptEnd;
  const char* fill;
};

// Returns the fit of values, which holds separators separators, to the
// template fields with fieldCommas commas.  This is the one cut-or-fill
// rule of both the call line built from a template and the call merged
// into a stored block; only what they append from fill differs.
ValueFit FitValueList(const char* values, int separators, const char* fields, int fieldCommas,
                      FieldCommas rule);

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
