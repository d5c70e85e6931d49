// The call line of the two variants, from the call text and the template
// lines of the OUTPUT block.
#include "blockgen/call_line.h"

#include "text/bounded_text.h"
#include "text/text_ops.h"
#include "text/value_list.h"

namespace torvix {

namespace {

// Empty values of a string parameter.
const char kEmptyString[] = "\"\"";
const char kEmptyStringAndComma[] = "\"\",";
// A piece with this many double quotes or more is a string parameter.
constexpr int kStringPieceQuotes = 3;

// Returns 0 after appending the empty value of every piece of the
// parameter text to the call line, each piece but the last followed by a
// comma; STATUS_TEXT_TOO_LONG when the call line would not hold them.
StatusCode AppendEmptyValues(char* callLine, const char* parameters) {
  for (const char* piece = parameters;;) {
    bool last = false;
    const char* end = TemplatePieceEnd(piece, &last);
    const bool string = IsStringPiece(piece, end);
    if (last) return string && !AppendToCallLine(callLine, kEmptyString) ? STATUS_TEXT_TOO_LONG
                                                                         : STATUS_OK;
    if (!AppendToCallLine(callLine, string ? kEmptyStringAndComma : ","))
      return STATUS_TEXT_TOO_LONG;
    piece = end + 1;
  }
}

// Returns the input's value list in the call line: the text after its
// first '('; the empty text at the end when it has none.
char* ValueListOf(char* callLine) {
  char* open = FindChar(callLine, '(');
  return open != nullptr ? open + 1 : callLine + TextLength(callLine);
}

// Returns 0 after merging one template line into the call line of the
// value variant; *appended tells whether empty values were added, after
// which a further template line of the block is merged as well.  The
// template's parameter count m sums over the template lines merged so far.
StatusCode MergeValues(CallWork* work, char* callLine, const char* parameters, bool* appended) {
  work->templateCommas += CountCommasBeforeClose(parameters);
  char* values = ValueListOf(callLine);
  // A surplus of values goes; a lack is filled with the template's empty
  // values.  (The input's list close was dropped before the walk, so the
  // values are kept whole unless they are too many.)
  ValueFit fit = FitValueList(values, work->inputCommas, parameters, work->templateCommas,
                              FieldCommas::kBeforeClose);
  values[fit.keptEnd - values] = '\0';
  *appended = fit.fill != nullptr;
  return *appended ? AppendEmptyValues(callLine, fit.fill) : STATUS_OK;
}

}  // namespace

const char* TemplatePieceEnd(const char* piece, bool* last) {
  const char* comma = FindChar(piece, ',');
  *last = comma == nullptr;
  if (comma != nullptr) return comma;
  // The last piece ends at its first ')'.
  const char* close = FindChar(piece, ')');
  return close != nullptr ? close : piece + TextLength(piece);
}

bool IsStringPiece(const char* begin, const char* end) {
  int quotes = 0;
  for (const char* p = begin; p < end; ++p)
    if (*p == '"') ++quotes;
  return quotes >= kStringPieceQuotes;
}

bool AppendToCallLine(char* callLine, const char* more) {
  return BoundedText::Continuing(callLine, kCallLineCapacity).Append(more);
}

StatusCode StartCallLine(CallVariant variant, CallWork* work, char* callLine,
                         const char* callText) {
  // A call text over 511 characters would give a call line over 511: it is
  // refused, never cut.
  if (TextLength(callText) > kCallCopyCapacity - 1) return STATUS_TEXT_TOO_LONG;
  char* copy = CopyText(work->callCopy.get(), callText);
  char* open = FindChar(copy, '(');
  if (open == nullptr) return STATUS_MASK_NOT_FOUND;
  if (variant == CallVariant::kEmpty) {
    if (open[1] != ')') return STATUS_MASK_NOT_FOUND;
    open[1] = '\0';
    CopyText(callLine, copy);
    return STATUS_OK;
  }
  work->inputCommas = CountValueSeparators(open + 1);
  CopyText(callLine, copy);
  return STATUS_OK;
}

void DropValueListClose(CallVariant variant, char* callLine) {
  if (variant != CallVariant::kValue) return;
  char* values = ValueListOf(callLine);
  const char* close = FindValueListClose(values);
  if (close != nullptr) values[close - values] = '\0';
}

StatusCode MergeTemplateLine(CallVariant variant, CallWork* work, char* callLine,
                             const char* parameters, bool* finished) {
  *finished = false;
  if (variant == CallVariant::kEmpty) return AppendEmptyValues(callLine, parameters);
  bool appended = false;
  StatusCode status = MergeValues(work, callLine, parameters, &appended);
  *finished = status == STATUS_OK && !appended;
  return status;
}

}  // namespace torvix
