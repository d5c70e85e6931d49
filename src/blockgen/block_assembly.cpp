// Assembly of the cycle-support block: header line, placeholder line,
// optional text line, cycle call line and end line, each ended by "\n".
#include "blockgen/block_assembly.h"

#include <cstdint>

#include "blockgen/cycle_call.h"
#include "blockgen/output_walk.h"
#include "text/bounded_text.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// Zero bytes that follow the block in the text handed out.
constexpr size_t kResultSpare = kTextSpare;

const char kBlockMark[] = "*NCG;*RO*;*HD*";

// Returns true after writing the header line into the empty block text
// (kBlockCapacity bytes); false, with the text empty, when it would exceed
// the block's capacity.
bool WriteHeaderLine(char* text, const CycleDescription* description) {
  // Joined piece by piece: the text and the cut of a bounded formatted
  // print of ";NCG#%s#\\%s\\%s#%s#[%d#]%s\n", without its cost.
  CutText header(text, kBlockCapacity);
  header.Append(";NCG#").Append(description->Mname).Append("#\\").Append(description->Dir);
  header.Append("\\").Append(description->Dname).Append("#").Append(description->Output);
  header.Append("#");
  if (description->Version != 0) header.Append(description->Version).Append("#");
  header.Append(kBlockMark).Append("\n");
  if (header.cut()) {
    text[0] = '\0';
    return false;
  }
  return true;
}

// Returns true after appending the placeholder line: ";", Anzp + 1 '#'
// (none when that is below 1), the mark and "\n"; false when it would
// exceed the block's capacity.  Anzp + 1 is taken in 64 bits, so that the
// largest Anzp cannot overflow.
bool AppendPlaceholderLine(BoundedText* block, int anzp) {
  int64_t hashes = static_cast<int64_t>(anzp) + 1;
  if (hashes < 0) hashes = 0;
  // More marks than the block could ever hold do not fit either.
  if (static_cast<uint64_t>(hashes) >= kBlockCapacity) return false;
  return block->Append(";") && block->AppendRepeated('#', static_cast<size_t>(hashes)) &&
         block->Append(kBlockMark) && block->Append("\n");
}

// Returns the status of building the call line for the call text: the
// empty variant for "()", the value variant for "(" and anything else,
// the call text itself when it holds no '('.
StatusCode BuildCallLine(const char* dataRoot, char* callLine, const char* callText,
                         const CycleDescription* description) {
  const char* open = FindChar(callText, '(');
  if (open != nullptr && CallVariantOf(open) == CallVariant::kEmpty)
    return BuildEmptyCycleCall(dataRoot, callLine, callText, description);
  if (open != nullptr) return BuildValueCycleCall(dataRoot, callLine, callText, description);
  // A call text over 511 characters does not fit the call line; refused,
  // never cut.
  if (TextLength(callText) > kCallLineCapacity - 1) return STATUS_TEXT_TOO_LONG;
  CopyText(callLine, callText);
  return STATUS_OK;
}

}  // namespace

StatusCode BuildCycleBlock(const char* dataRoot, const char* callText, char** result,
                           const CycleDescription* description, int* lineCount) {
  if (callText == nullptr || result == nullptr || description == nullptr || lineCount == nullptr)
    return STATUS_BAD_ARGUMENT;
  if (dataRoot == nullptr) dataRoot = "";

  // 1. Call line and block buffers.
  BufferSlot callLine, blockText;
  if (callLine.Alloc(kCallLineCapacity) != STATUS_OK ||
      blockText.Alloc(kBlockCapacity) != STATUS_OK)
    return STATUS_NO_MEMORY;

  // A block that would exceed 2047 characters is refused with
  // STATUS_TEXT_TOO_LONG; no text is handed out and the line count holds the
  // lines up to and including the one that did not fit.

  // 2. The call line comes first, although it is the block's fourth (or
  //    third) line: what it finds out about the mask file (no mask, a DEF
  //    count other than Anzp, no OUTPUT block, no template line) says more
  //    than a block that would not fit, which a large Anzp alone can cause.
  //    A failure counts the lines up to and including the call line.
  const int callLineNumber = description->String[0] != '\0' ? 4 : 3;
  StatusCode status = BuildCallLine(dataRoot, callLine.get(), callText, description);
  if (status != STATUS_OK) {
    *lineCount = callLineNumber;
    return status;
  }

  // 3. The header line.
  *lineCount = 1;
  if (!WriteHeaderLine(blockText.get(), description)) return STATUS_TEXT_TOO_LONG;
  BoundedText block = BoundedText::Continuing(blockText.get(), kBlockCapacity);

  // 4. The placeholder line.
  ++*lineCount;
  if (!AppendPlaceholderLine(&block, description->Anzp)) return STATUS_TEXT_TOO_LONG;

  // 5. The text line, only for a non-empty String.
  if (description->String[0] != '\0') {
    ++*lineCount;
    if (!block.Append(description->String) || !block.Append("\n")) return STATUS_TEXT_TOO_LONG;
  }

  // 6. The call line, built in step 2.  It ends at its first line feed, or
  //    else at its first carriage return.
  ++*lineCount;
  char* end = FindChar(callLine.get(), '\n');
  if (end == nullptr) end = FindChar(callLine.get(), '\r');
  if (end != nullptr) *end = '\0';
  if (!block.Append(callLine.get()) || !block.Append("\n")) return STATUS_TEXT_TOO_LONG;

  // 7. The end line.
  ++*lineCount;
  if (!block.AppendLine(kBlockEndLine)) return STATUS_TEXT_TOO_LONG;

  // 8. The text handed out: the block and ten zero bytes.
  *result = nullptr;
  if (AllocBuffer(result, block.length() + kResultSpare) != STATUS_OK) return STATUS_NO_MEMORY;
  CopyText(*result, blockText.get());

  // 9. The slots release both buffers.
  return STATUS_OK;
}

}  // namespace torvix
