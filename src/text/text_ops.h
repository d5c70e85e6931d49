// Text operations on zero-terminated 8-bit texts.  Whitespace is exactly
// space, tab, LF, VT, FF and CR; case operations touch only a-z and A-Z; no
// locale is ever consulted.  Copy and append do not know the capacity of
// their destination: callers check that the result fits.
#ifndef TORVIX_TEXT_TEXT_OPS_H
#define TORVIX_TEXT_TEXT_OPS_H

#include <cstddef>

namespace torvix {

// True for the six whitespace bytes.
inline bool IsWhitespace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// Returns c with A-Z folded to a-z, as every case-insensitive comparison
// folds it.
inline unsigned char FoldCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
// Returns c with a-z made A-Z, as every upper-casing of the library makes
// it (no locale).
inline char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// True for 0-9.
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

size_t TextLength(const char* text);
// Returns the number of bytes before the first CR, LF or terminator of
// text: the length of the line that starts there.  A plain loop: lines are
// short, and the C runtime of the DLL builds a table for every call of its
// strcspn, which costs more than such a line.
inline size_t LineLength(const char* text) {
  size_t length = 0;
  for (char c = text[0]; c != '\0' && c != '\r' && c != '\n'; c = text[++length]) {
  }
  return length;
}
char* CopyText(char* destination, const char* source);
// Copies at most n bytes; a shorter source is padded with zeros, a source
// of n or more bytes leaves the destination unterminated.
char* CopyTextN(char* destination, const char* source, size_t n);
char* AppendText(char* destination, const char* source);
// Compares at most n bytes as unsigned values.
int CompareN(const char* a, const char* b, size_t n);
// Compares whole texts with A-Z folded to a-z.
int CompareNoCase(const char* a, const char* b);
// Returns the first character of a short text (a name, a value, a line)
// that equals character, its terminator for '\0', or null.  A plain loop:
// for the few bytes of such a text it costs less than the C library's
// vector search, whose calls were a tenth of a generation's time.
inline char* FindChar(const char* text, char character) {
  for (;; ++text) {
    if (*text == character) return const_cast<char*>(text);
    if (*text == '\0') return nullptr;
  }
}
// FindChar for a text that may be long: the C library's search.
char* FindCharFar(const char* text, char character);
char* FindLastChar(const char* text, char character);
// Returns the first place in a short text (a line) that holds pattern, the
// text's terminator for an empty pattern, or null.
char* FindText(const char* text, const char* pattern);
// FindText for a text that may be long: the C library's search.
char* FindTextFar(const char* text, const char* pattern);
char* UpperCase(char* text);
char* TrimLeading(char* text);
char* TrimTrailing(char* text);
char* TrimBoth(char* text);
char* CollapseBlanks(char* text);

// Standard decimal conversion: leading whitespace skipped, optional sign,
// digits up to the first other character; no digits give 0.  Values beyond
// the 32-bit range saturate at INT32_MIN or INT32_MAX.
int DecimalValue(const char* text);

// Returns true when the text at p holds the n bytes of needle; with folded
// set, the text upper-cased (a-z only).  The comparison stops at the
// text's terminator, which no needle holds.
bool HoldsAt(const char* p, const char* needle, size_t n, bool folded);

}  // namespace torvix

#endif
