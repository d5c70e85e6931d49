#include "text/value_list.h"

#include "text/text_ops.h"

namespace torvix {

namespace {

// Where a walk over a value list stopped.
struct ValueWalk {
  const char* close;      // the closing parenthesis, or null
  const char* end;        // the closing parenthesis or the terminator
  const char* separator;  // the wanted separator, or null
  const char* lastValue;  // the start of the last value before end
  int separators;         // separators passed before end (or the wanted one)
};

// Returns the walk over values up to its closing parenthesis (or its end),
// stopping early at its wanted-th separator when wanted is above 0.
ValueWalk WalkValues(const char* values, int wanted) {
  ValueWalk walk{nullptr, nullptr, nullptr, values, 0};
  bool inString = false;
  int depth = 0;
  const char* p = values;
  for (; *p != '\0'; ++p) {
    char c = *p;
    if (c == '"') {
      inString = !inString;
      continue;
    }
    if (inString) continue;
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) {
        walk.close = p;
        break;
      }
      --depth;
    } else if (c == ',' && depth == 0) {
      ++walk.separators;
      walk.lastValue = p + 1;
      if (walk.separators == wanted) {
        walk.separator = p;
        break;
      }
    }
  }
  walk.end = p;
  return walk;
}

}  // namespace

const char* FindValueListClose(const char* values) { return WalkValues(values, 0).close; }

int CountValueSeparators(const char* values) { return WalkValues(values, 0).separators; }

const char* FindValueSeparator(const char* values, int n) {
  if (n <= 0) return nullptr;
  return WalkValues(values, n).separator;
}

bool LastValuePresent(const char* values) {
  ValueWalk walk = WalkValues(values, 0);
  return walk.lastValue < walk.end;
}

char* CompactValueText(char* destination, const char* source, const char** stop) {
  char* out = destination;
  bool inString = false;
  const char* p = source;
  for (; *p != '\0' && *p != '\r' && *p != '\n'; ++p) {
    char c = *p;
    if (c == '"') inString = !inString;
    if (!inString) {
      // Outside strings blanks go and a ";" starts the comment.
      if (c == ';') break;
      if (IsWhitespace(static_cast<unsigned char>(c))) continue;
    }
    *out++ = c;
  }
  if (stop != nullptr) *stop = p;
  *out = '\0';
  return destination;
}

int CountCommasBeforeClose(const char* text) {
  int commas = 0;
  for (const char* p = text; *p != '\0' && *p != ')'; ++p)
    if (*p == ',') ++commas;
  return commas;
}

ValueFit FitValueList(const char* values, int separators, const char* fields, int fieldCommas,
                      FieldCommas rule) {
  const char* end = values + TextLength(values);
  // More values than fields: the surplus goes.
  if (separators > fieldCommas) {
    const char* cut = FindValueSeparator(values, fieldCommas + 1);
    return {cut != nullptr ? cut : end, nullptr};
  }
  const char* close = FindValueListClose(values);
  ValueFit fit{close != nullptr ? close : end, nullptr};
  if (separators == fieldCommas) return fit;

  // Fewer: the fields after the call's separators-th comma (all of them
  // when there are fewer such commas).
  const char* start = fields;
  int seen = 0;
  for (const char* p = fields; separators > 0 && *p != '\0'; ++p) {
    if (rule == FieldCommas::kBeforeClose && *p == ')') break;
    if (*p == ',' && ++seen == separators) {
      start = p + 1;
      break;
    }
  }
  if (LastValuePresent(values)) {
    const char* comma = FindChar(start, ',');
    if (comma != nullptr) start = comma;
  }
  fit.fill = start;
  return fit;
}

}  // namespace torvix
