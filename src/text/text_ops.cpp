#include "text/text_ops.h"

#include <climits>
#include <cstring>

#include "text/memory.h"

namespace torvix {

size_t TextLength(const char* text) { return std::strlen(text); }

char* CopyText(char* destination, const char* source) {
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

char* CopyTextN(char* destination, const char* source, size_t n) {
  size_t i = 0;
  for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  for (; i < n; ++i) destination[i] = '\0';
  return destination;
}

char* AppendText(char* destination, const char* source) {
  CopyText(destination + std::strlen(destination), source);
  return destination;
}

int CompareN(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == '\0') return 0;
  }
  return 0;
}

int CompareNoCase(const char* a, const char* b) {
  for (size_t i = 0;; ++i) {
    unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
    unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == '\0') return 0;
  }
}

char* FindCharFar(const char* text, char character) {
  return const_cast<char*>(std::strchr(text, character));
}

char* FindLastChar(const char* text, char character) {
  size_t length = std::strlen(text);
  if (length == 0) return nullptr;
  const char* p = text + length - 1;
  while (p > text && *p != character) --p;
  return *p == character ? const_cast<char*>(p) : nullptr;
}

char* FindText(const char* text, const char* pattern) {
  if (pattern[0] == '\0') return const_cast<char*>(text + std::strlen(text));
  // The first occurrence, as the standard search finds it: each place of
  // the pattern's first byte is compared.  For a line and a short pattern
  // that costs less than the standard search's set-up.
  for (const char* p = FindChar(text, pattern[0]); p != nullptr; p = FindChar(p + 1, pattern[0])) {
    size_t i = 1;
    while (pattern[i] != '\0' && p[i] == pattern[i]) ++i;
    if (pattern[i] == '\0') return const_cast<char*>(p);
  }
  return nullptr;
}

char* FindTextFar(const char* text, const char* pattern) {
  if (pattern[0] == '\0') return const_cast<char*>(text + std::strlen(text));
  return const_cast<char*>(std::strstr(text, pattern));
}

char* UpperCase(char* text) {
  for (char* p = text; *p != '\0'; ++p) *p = UpperAscii(*p);
  return text;
}

char* TrimLeading(char* text) {
  // The text is moved down in place; a scratch copy is not needed for a
  // forward move, and a failed allocation cannot leave it untrimmed.
  char* p = text;
  while (*p != '\0' && IsWhitespace(static_cast<unsigned char>(*p))) ++p;
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  return text;
}

char* TrimTrailing(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && IsWhitespace(static_cast<unsigned char>(text[length - 1]))) --length;
  text[length] = '\0';
  return text;
}

char* TrimBoth(char* text) {
  // The same as TrimLeading then TrimTrailing, with one pass for the length.
  size_t length = std::strlen(text);
  while (length > 0 && IsWhitespace(static_cast<unsigned char>(text[length - 1]))) --length;
  size_t start = 0;
  while (start < length && IsWhitespace(static_cast<unsigned char>(text[start]))) ++start;
  if (start > 0) std::memmove(text, text + start, length - start);
  text[length - start] = '\0';
  return text;
}

char* CollapseBlanks(char* text) {
  // Collapsing only ever shortens the text, so it is rewritten in place:
  // a reading and a writing position walk the trimmed text, and each run of
  // whitespace between words becomes one blank.
  TrimBoth(text);
  char* out = text;
  bool inRun = false;
  for (const char* in = text; *in != '\0'; ++in) {
    if (IsWhitespace(static_cast<unsigned char>(*in))) {
      inRun = true;
      continue;
    }
    if (inRun) *out++ = ' ';
    inRun = false;
    *out++ = *in;
  }
  *out = '\0';
  return text;
}

int DecimalValue(const char* text) {
  const char* p = text;
  while (IsWhitespace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; IsDigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    // Saturate: beyond the 32-bit range further digits change nothing.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool HoldsAt(const char* p, const char* needle, size_t n, bool folded) {
  for (size_t i = 0; i < n; ++i) {
    const char c = folded ? UpperAscii(p[i]) : p[i];
    if (c != needle[i]) return false;
  }
  return true;
}

}  // namespace torvix
