// Assembly of the cycle-support block: header line, placeholder line,
// optional text line, cycle call line and end line, each ended by "\n".
#include "blockgen/block_assembly.h"

#include <cstdint>
#include <cstdio>

#include "blockgen/cycle_call.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

namespace {

// Zero bytes that follow the block in the text handed out.
constexpr size_t kResultSpare = 10;

const char kBlockMark[] = "*NCG;*RO*;*HD*";
const char kEndLine[] = ";#END#*NCG;*RO*;*HD*\n";

// A block under assembly: the buffer (kBlockCapacity bytes) and its length.
struct Block {
  char* text;
  size_t length;
};

// Returns true when more was appended to the block; false, with the block
// unchanged, when it would exceed 2047 characters.  A block is never cut.
bool AppendToBlock(Block* block, const char* more) {
  size_t length = TextLength(more);
  if (block->length + length > kBlockCapacity - 1) return false;
  CopyText(block->text + block->length, more);
  block->length += length;
  return true;
}

// Returns true after writing the header line into the empty block; false
// when it would exceed the block's capacity.
bool WriteHeaderLine(Block* block, const CycleDescription* description) {
  int written;
  if (description->Version != 0)
    written = std::snprintf(block->text, kBlockCapacity, ";NCG#%s#\\%s\\%s#%s#%d#%s\n",
                            description->Mname, description->Dir, description->Dname,
                            description->Output, description->Version, kBlockMark);
  else
    written =
        std::snprintf(block->text, kBlockCapacity, ";NCG#%s#\\%s\\%s#%s#%s\n", description->Mname,
                      description->Dir, description->Dname, description->Output, kBlockMark);
  if (written < 0 || static_cast<size_t>(written) > kBlockCapacity - 1) {
    block->text[0] = '\0';
    return false;
  }
  block->length = static_cast<size_t>(written);
  return true;
}

// Returns true after appending the placeholder line: ";", Anzp + 1 '#'
// (none when that is below 1), the mark and "\n"; false when it would
// exceed the block's capacity.  Anzp + 1 is taken in 64 bits, so that the
// largest Anzp cannot overflow.
bool AppendPlaceholderLine(Block* block, int anzp) {
  int64_t hashes = static_cast<int64_t>(anzp) + 1;
  if (hashes < 0) hashes = 0;
  uint64_t needed = 1 + static_cast<uint64_t>(hashes) + (sizeof(kBlockMark) - 1) + 1;
  if (block->length + needed > kBlockCapacity - 1) return false;
  AppendToBlock(block, ";");
  for (int64_t i = 0; i < hashes; ++i) block->text[block->length++] = '#';
  block->text[block->length] = '\0';
  AppendToBlock(block, kBlockMark);
  AppendToBlock(block, "\n");
  return true;
}

// Returns the status of building the call line for the call text: the
// empty variant for "()", the value variant for "(" and anything else,
// the call text itself when it holds no '('.
StatusCode BuildCallLine(const char* dataRoot, char* callLine, const char* callText,
                         const CycleDescription* description) {
  const char* open = FindChar(callText, '(');
  if (open != nullptr && open[1] == ')')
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
  Block block = {blockText.get(), 0};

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
  if (!WriteHeaderLine(&block, description)) return STATUS_TEXT_TOO_LONG;

  // 4. The placeholder line.
  ++*lineCount;
  if (!AppendPlaceholderLine(&block, description->Anzp)) return STATUS_TEXT_TOO_LONG;

  // 5. The text line, only for a non-empty String.
  if (description->String[0] != '\0') {
    ++*lineCount;
    if (!AppendToBlock(&block, description->String) || !AppendToBlock(&block, "\n"))
      return STATUS_TEXT_TOO_LONG;
  }

  // 6. The call line, built in step 2.  It ends at its first line feed, or
  //    else at its first carriage return.
  ++*lineCount;
  char* end = FindChar(callLine.get(), '\n');
  if (end == nullptr) end = FindChar(callLine.get(), '\r');
  if (end != nullptr) *end = '\0';
  if (!AppendToBlock(&block, callLine.get()) || !AppendToBlock(&block, "\n"))
    return STATUS_TEXT_TOO_LONG;

  // 7. The end line.
  ++*lineCount;
  if (!AppendToBlock(&block, kEndLine)) return STATUS_TEXT_TOO_LONG;

  // 8. The text handed out: the block and ten zero bytes.
  *result = nullptr;
  if (AllocBuffer(result, block.length + kResultSpare) != STATUS_OK) return STATUS_NO_MEMORY;
  CopyText(*result, block.text);

  // 9. The slots release both buffers.
  return STATUS_OK;
}

}  // namespace torvix
