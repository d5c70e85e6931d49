// Assembly of the cycle-support block.
#ifndef TORVIX_BLOCKGEN_BLOCK_ASSEMBLY_H
#define TORVIX_BLOCKGEN_BLOCK_ASSEMBLY_H

#include <cstddef>

#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

// Capacity of an assembled block, terminator included.
constexpr size_t kBlockCapacity = 2048;

// The last line of every assembled block, without its "\n"; a stored block
// of the reference file ends with it as well.
inline constexpr char kBlockEndLine[] = ";#END#*NCG;*RO*;*HD*";

// Builds the block for callText from the description; on 0 *result holds a
// new heap text (block length + 10 bytes) and *lineCount its line count.
StatusCode BuildCycleBlock(const char* dataRoot, const char* callText, char** result,
                           const CycleDescription* description, int* lineCount);

}  // namespace torvix

#endif
