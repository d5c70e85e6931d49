// The searches of the mask walk behind the DEF count: each finds the next
// line that does something where it lies, with the line rules of the walk
// (a line keeps its first lineCapacity - 1 bytes, is trimmed, and does
// nothing when it is a comment line).
#include "blockgen/output_search.h"

#include <cstring>

#include "text/text_ops.h"

namespace torvix {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EndsLine(char c) { return c == '\r' || c == '\n'; }

// Returns the first position at or after from, and before limit unless
// that is null, at which the text holds needle (n bytes, at least one), or
// null.
const char* FindNeedle(const char* from, const char* limit, const char* needle, size_t n,
                       bool folded) {
  // An upper-cased text holds no a-z.
  if (folded)
    for (size_t i = 0; i < n; ++i)
      if (needle[i] >= 'a' && needle[i] <= 'z') return nullptr;
  // Searched by its last byte that folding leaves alone, so that the
  // standard byte search finds the candidates.
  size_t anchor = n;
  for (size_t i = n; i-- > 0;)
    if (!IsLetter(needle[i])) {
      anchor = i;
      break;
    }
  if (anchor == n && folded) {
    for (const char* s = from; (limit == nullptr || s < limit) && *s != '\0'; ++s)
      if (HoldsAt(s, needle, n, true)) return s;
    return nullptr;
  }
  if (anchor == n) anchor = n - 1;
  for (size_t i = 0; i < anchor; ++i)
    if (from[i] == '\0') return nullptr;
  for (const char* p = from + anchor;;) {
    const char* hit = FindCharFar(p, needle[anchor]);
    if (hit == nullptr || (limit != nullptr && hit - anchor >= limit)) return nullptr;
    if (HoldsAt(hit - anchor, needle, n, folded)) return hit - anchor;
    p = hit + 1;
  }
}

// Returns the start of the line of position hit (lines start at or after
// floor), or null when a needle of n bytes there lies beyond the part of
// the line that the walk keeps.
const char* VisibleLineStart(const OutputSearch* search, const char* floor, const char* hit,
                             size_t n) {
  size_t kept = search->lineCapacity - 1;
  if (n > kept) return nullptr;
  const char* start = hit;
  while (start > floor && !EndsLine(start[-1])) {
    if (static_cast<size_t>(hit - start) == kept - n) return nullptr;
    --start;
  }
  return start;
}

// Returns true when the line at start is a comment line: its first byte
// other than whitespace is ';'.
bool IsCommentLine(const char* start) {
  const char* p = start;
  while (*p != '\0' && !EndsLine(*p) && IsWhitespace(static_cast<unsigned char>(*p))) ++p;
  return *p == ';';
}

// Returns the start of the first line at or after from (a line start) that
// holds needle, starting before limit (unless null), where the walk sees it
// and that is no comment line; null when there is none.
const char* LineHolding(const OutputSearch* search, const char* from, const char* limit,
                        const char* needle, bool folded) {
  size_t n = TextLength(needle);
  for (const char* p = from;;) {
    const char* hit = nullptr;
    if (!(folded && search->held != nullptr &&
          search->held->findCallName(search->text, p, limit, needle, n, &hit)))
      hit = FindNeedle(p, limit, needle, n, folded);
    if (hit == nullptr) return nullptr;
    const char* start = VisibleLineStart(search, from, hit, n);
    if (start != nullptr && !IsCommentLine(start)) return start;
    p = hit + 1;
  }
}

// Returns true when the line [start, stop) holds needle where the walk
// sees it and is no comment line.
bool LineHolds(const OutputSearch* search, const char* start, const char* stop, const char* needle,
               bool folded) {
  if (IsCommentLine(start)) return false;
  size_t n = TextLength(needle);
  // The needle lies within the line and its kept part.
  const char* kept = start + (search->lineCapacity - 1);
  if (stop > kept) stop = kept;
  if (static_cast<size_t>(stop - start) < n) return false;
  return FindNeedle(start, stop - n + 1, needle, n, folded) != nullptr;
}

// Returns true when a line in [from, limit) is a header line of the walk.
bool HeaderLineBefore(const OutputSearch* search, const char* from, const char* limit) {
  if (LineHolding(search, from, limit, search->header, search->foldedWalk) != nullptr) return true;
  return search->alternative != nullptr &&
         LineHolding(search, from, limit, search->alternative, search->foldedWalk) != nullptr;
}

// Returns true when the line [start, stop) is a header line of the walk.
bool IsHeaderLine(const OutputSearch* search, const char* start, const char* stop) {
  if (LineHolds(search, start, stop, search->header, search->foldedWalk)) return true;
  return search->alternative != nullptr &&
         LineHolds(search, start, stop, search->alternative, search->foldedWalk);
}

}  // namespace

StatusCode StartOutputSearch(OutputSearch* search, const char* text, bool foldedWalk,
                             const char* header, const char* alternative, const char* callName,
                             size_t lineCapacity) {
  search->text = text;
  search->header = header;
  search->alternative = alternative;
  search->callName = callName;
  search->foldedWalk = foldedWalk;
  search->lineCapacity = lineCapacity;
  search->lastEndLine = EndLineFound{};
  search->plain = lineCapacity < 2 || header[0] == '\0' ||
                  (alternative != nullptr && alternative[0] == '\0') || callName[0] == '\0';
  // The places of the call names of a held mask file.
  return search->plain || search->held == nullptr ? STATUS_OK : search->held->indexCallNames(text);
}

Lookahead LookAhead(const OutputSearch* search, const char* cursor) {
  Lookahead ahead;
  if (search->plain) return ahead;
  // 1. The first line with the call name as a block line shows it.
  ahead.line = LineHolding(search, cursor, nullptr, search->callName, true);
  if (ahead.line == nullptr) {
    // Every block the walk enters ends without a template line.
    ahead.what = Ahead::kNoTemplate;
    ahead.headerBefore = HeaderLineBefore(search, cursor, nullptr);
    return ahead;
  }

  // 2. The nearest line before it that is a header line or ends a block.
  //    A header line leaves the walk in a block (it opens one, or passes
  //    as a line of one); an END_OUTPUT line leaves it outside.  Empty
  //    lines do nothing.
  for (const char* lineEnd = ahead.line;;) {
    const char* p = lineEnd;
    while (p > cursor && EndsLine(p[-1])) --p;
    if (p == cursor) break;
    const char* stop = p;
    while (p > cursor && !EndsLine(p[-1])) --p;
    bool header = IsHeaderLine(search, p, stop);
    bool ends = LineHolds(search, p, stop, kEndOutput, true);
    if (header && ends) return Lookahead{};  // either, as the walk came to it
    if (header) {
      ahead.what = Ahead::kTemplateInBlock;
      ahead.headerBefore = true;
      ahead.header = p;
      return ahead;
    }
    if (ends) {
      ahead.what = Ahead::kTemplateOutside;
      ahead.headerBefore = HeaderLineBefore(search, cursor, p);
      return ahead;
    }
    lineEnd = p;
  }
  // 3. Neither: the walk is still outside, no header met.
  ahead.what = Ahead::kTemplateOutside;
  return ahead;
}

const char* FirstHeaderLine(const OutputSearch* search, const char* from, const char* limit) {
  const char* first = LineHolding(search, from, limit, search->header, search->foldedWalk);
  if (search->alternative == nullptr) return first;
  const char* other = LineHolding(search, from, first != nullptr ? first : limit,
                                  search->alternative, search->foldedWalk);
  return other != nullptr ? other : first;
}

const char* NextBlockLine(const OutputSearch* search, const char* cursor) {
  if (search->plain) return cursor;
  // The END_OUTPUT line is the one the last search found when that search
  // started at or before this line and found nothing before it: between
  // two line starts every line is seen alike.
  const EndLineFound& last = search->lastEndLine;
  const char* endLine = nullptr;
  if (last.known && cursor >= last.from && (last.line == nullptr || cursor <= last.line)) {
    endLine = last.line;
  } else {
    endLine = LineHolding(search, cursor, nullptr, kEndOutput, true);
    search->lastEndLine = EndLineFound{true, cursor, endLine};
  }
  // A line with the call name before it, or on it, comes first.
  const char* limit = endLine != nullptr ? endLine + LineLength(endLine) : nullptr;
  const char* nameLine = LineHolding(search, cursor, limit, search->callName, true);
  if (nameLine != nullptr) return nameLine;
  return endLine != nullptr ? endLine : cursor + TextLength(cursor);
}

}  // namespace torvix
