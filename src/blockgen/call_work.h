// What one cycle call obtains and what its steps share: the scratch
// buffers, the mask-file text and the state of the walk through it.
#ifndef TORVIX_BLOCKGEN_CALL_WORK_H
#define TORVIX_BLOCKGEN_CALL_WORK_H

#include <cstddef>

#include "blockgen/cycle_call.h"
#include "blockgen/marker_search.h"
#include "blockgen/output_search.h"
#include "text/memory.h"

namespace torvix {

// Scratch buffers of one call, terminator included.
constexpr size_t kHeaderCapacity = 256;  // header text and alternative header text
constexpr size_t kCallNameCapacity = 128;
constexpr size_t kCallCopyCapacity = kCallLineCapacity;
constexpr size_t kTemplateCapacity = 512;  // template text, later the trace message
constexpr size_t kMaskLineCapacity = 512;
constexpr size_t kMaskPathCapacity = 256;

// The two operations share every step; where they differ the variant says.
enum class CallVariant { kEmpty, kValue };

// Everything one call obtains.  The slots release the buffers, and the
// mask-file text unless the cache took it, on every way out.
struct CallWork {
  BufferSlot header, alternative, callName, callCopy, templateText, line, path;
  MarkerSearch markerSearch;              // the walk's search for the mask marker
  OutputSearch outputSearch;              // its searches once the DEF count is done
  BufferSlot ownText;                     // the mask-file text while this call owns it
  const char* text = nullptr;             // the text walked: ownText or the cache's
  const HeldTextIndexes* held = nullptr;  // the held file's indexes; null: plain searches
  bool defDone = false;
  bool headerFound = false;
  bool templateDone = false;
  int defCount = 0;
  int inputCommas = 0;     // k: separators of the input's value list
  int templateCommas = 0;  // m: commas of the template lines processed
};

}  // namespace torvix

#endif
