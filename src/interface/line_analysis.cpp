// The analysis of one NC program line: the call text (name part trimmed,
// blanks and any ";" comment removed from the arguments, ")" added when
// missing) and the cycle name.
#include "interface/line_analysis.h"

#include "text/memory.h"
#include "text/text_ops.h"
#include "text/value_list.h"
#include "text/walk_observer.h"

namespace torvix {

namespace {

// Longest texts the working buffers hold, terminator not counted.  Longer
// input is refused with STATUS_TEXT_TOO_LONG, never cut.
constexpr size_t kMaxLineLength = kLineCapacity - 1;
constexpr size_t kMaxNamePartLength = kCycleNameCapacity - 1;
constexpr size_t kMaxCallTextLength = kLineCapacity - 1;

// The word that marks a modal cycle call in front of the cycle name.
constexpr char kModalCallWord[] = "MCALL";
constexpr size_t kModalCallLength = sizeof kModalCallWord - 1;

// Removes the first character of text and every digit directly after it,
// then trims the rest.
void DropPrefixAndDigits(char* text) {
  const char* p = text + 1;
  while (IsDigit(static_cast<unsigned char>(*p))) ++p;
  CopyText(text, p);
  TrimBoth(text);
}

// Returns 0 once cycleName (collapsed, holding at least one blank) is
// reduced to its last word, or to "MCALL", a blank and the last word when
// MCALL stands directly before the last blank; 837 without scratch memory.
StatusCode ApplyLastBlankRule(char* cycleName) {
  // 1. A scratch copy of the collapsed name part.
  BufferSlot scratch;
  if (scratch.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  CopyText(scratch.get(), cycleName);
  const char* lastWordWithBlank = FindLastChar(scratch.get(), ' ');

  // 2. The cycle name is cut at its last blank.
  *FindLastChar(cycleName, ' ') = '\0';
  size_t before = TextLength(cycleName);

  // 3. MCALL right before the last blank (also glued to a block number, as
  //    in N20MCALL CYC12): the name keeps "MCALL", the blank and the last
  //    word.
  if (before >= kModalCallLength &&
      CompareNoCase(cycleName + before - kModalCallLength, kModalCallWord) == 0) {
    CopyText(cycleName, cycleName + before - kModalCallLength);
    AppendText(cycleName, lastWordWithBlank);
    return STATUS_OK;
  }

  // 4. Otherwise the name is the last word alone.
  CopyText(cycleName, lastWordWithBlank + 1);
  return STATUS_OK;
}

}  // namespace

StatusCode AnalyseLine(const char* line, char* work, char* callText, char* cycleName) {
  // 1. The work text holds the line in upper case.  A line that does not
  //    fit the work text is refused.
  if (TextLength(line) > kMaxLineLength) return STATUS_TEXT_TOO_LONG;
  CopyText(work, line);
  UpperCase(work);

  // 2. The input is one program line: it ends at its first line break.
  //    The arguments would end there anyway; a break before the "(" would
  //    otherwise put a line end into the call text and split the block's
  //    call line.
  for (char* p = work; *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') {
      *p = '\0';
      break;
    }
  }

  // 3. The name part ends at the first "(", which becomes its terminator.
  char* open = FindChar(work, '(');
  if (open == nullptr) return STATUS_NO_CYCLE_IN_INPUT;
  *open = '\0';
  const char* rest = open + 1;

  // 4. The call text starts with the trimmed name part and "(".  A name
  //    part that would not fit the cycle name is refused.
  TrimBoth(work);
  if (TextLength(work) > kMaxNamePartLength) return STATUS_TEXT_TOO_LONG;
  CopyText(callText, work);
  AppendText(callText, "(");

  // 5. The argument text: the rest of the line without whitespace, up to a
  //    ";" comment or a line end.  Inside a double-quoted string blanks and
  //    ";" are part of the value and stay.  It is copied into the start of
  //    the work text, behind the reading position.  It is never longer than
  //    the rest of the line, so the call text stays within the line's
  //    length; the check only makes that visible.
  if (*rest != '\0') {
    const char* stop = nullptr;
    const char* arguments = CompactValueText(work, rest, &stop);
    if (Observing())
      ReportWalk(
          WalkReport{WalkStep::kValueText, line + (rest - work), static_cast<size_t>(stop - rest)});
    if (TextLength(callText) + TextLength(arguments) > kMaxCallTextLength)
      return STATUS_TEXT_TOO_LONG;
    AppendText(callText, arguments);
  }

  // 6. A call text that begins with ";" is a comment, not a cycle call.
  CopyText(work, callText);
  TrimBoth(work);
  if (work[0] == ';') return STATUS_NO_CYCLE_IN_INPUT;

  // 7. The cycle name is the trimmed text before the call text's "(".
  open = FindChar(work, '(');
  *open = '\0';
  TrimBoth(work);
  CopyText(cycleName, work);

  // 8. A value list without its closing parenthesis gets one; the call
  //    text is final.  A ")" inside a string or closing a nested "(" does
  //    not close the list.  A call text that is already full is refused
  //    rather than left open.
  const char* afterOpen = open + 1;
  if (FindValueListClose(afterOpen) == nullptr) {
    if (TextLength(callText) + 1 > kMaxCallTextLength) return STATUS_TEXT_TOO_LONG;
    AppendText(callText, ")");
  }

  // 9. Trimmed, every whitespace run one blank.
  CollapseBlanks(cycleName);

  // 10. A name part of several words keeps its last word (and MCALL).
  if (FindChar(cycleName, ' ') != nullptr) {
    StatusCode status = ApplyLastBlankRule(cycleName);
    if (status != STATUS_OK) return status;
  }

  // 11. A leading "/" (block skip) and the digits after it go.  Only the
  //     first character is looked at.
  if (cycleName[0] == '/') DropPrefixAndDigits(cycleName);

  // 12. Then a leading block number "N" or ":" and its digits go.  The "N"
  //     goes also without digits after it: NUT3 gives UT3.
  if (cycleName[0] == 'N' || cycleName[0] == ':') DropPrefixAndDigits(cycleName);
  return STATUS_OK;
}

StatusCode AnalyseCycleLine(const char* line, LineAnalysis* analysis) {
  if (line == nullptr || analysis == nullptr) return STATUS_BAD_ARGUMENT;
  if (line[0] == '\0') return STATUS_NO_CYCLE_IN_INPUT;
  BufferSlot cycleName;
  BufferSlot work;
  BufferSlot callText;
  if (cycleName.Alloc(kCycleNameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (work.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  if (callText.Alloc(kLineCapacity) != STATUS_OK) return STATUS_NO_MEMORY;
  StatusCode status = AnalyseLine(line, work.get(), callText.get(), cycleName.get());
  if (status != STATUS_OK) return status;
  CopyText(analysis->callText, callText.get());
  CopyText(analysis->cycleName, cycleName.get());
  return STATUS_OK;
}

}  // namespace torvix
