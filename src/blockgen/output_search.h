// The mask walk's searches behind the DEF count.  Once the mask definition
// is counted, only three kinds of line do anything: an OUTPUT header line
// outside a block, and inside a block a line with the call name (a template
// line) or with END_OUTPUT.  The searches find those lines where they lie
// instead of reading every line in between, so that the distance from a
// mask to its OUTPUT block costs next to nothing.
#ifndef TORVIX_BLOCKGEN_OUTPUT_SEARCH_H
#define TORVIX_BLOCKGEN_OUTPUT_SEARCH_H

#include <cstddef>

#include "blockgen/held_text_indexes.h"
#include "text/status_codes.h"

namespace torvix {

// The text that ends an OUTPUT block.
constexpr char kEndOutput[] = "END_OUTPUT";

// The texts looked for and how the walk sees its lines.
// Where a search for the END_OUTPUT line from a line start found it (null:
// no such line follows).
struct EndLineFound {
  bool known = false;
  const char* from = nullptr;
  const char* line = nullptr;
};

struct OutputSearch {
  const char* text = nullptr;         // the mask-file text, up to its first zero byte
  const char* header = nullptr;       // the header text
  const char* alternative = nullptr;  // the alternative header text, or null
  const char* callName = nullptr;
  bool foldedWalk = false;                // the walk upper-cases its lines (a block always does)
  size_t lineCapacity = 0;                // a line keeps this many bytes minus one
  bool plain = false;                     // the lines are read one by one (see StartOutputSearch)
  const HeldTextIndexes* held = nullptr;  // the held file's indexes; null: plain search
  mutable EndLineFound lastEndLine;       // the last search of NextBlockLine for it
};

// Returns 0 once search is ready for text, the call names of a held mask
// file indexed (through search->held, set before); 837 when there is no
// memory for the index.  An empty needle, which every line holds, leaves
// the walk to read every line.  An observer of the walk changes nothing
// here: an observed walk searches as the library's own calls do.
StatusCode StartOutputSearch(OutputSearch* search, const char* text, bool foldedWalk,
                             const char* header, const char* alternative, const char* callName,
                             size_t lineCapacity);

// What lies ahead of a position outside a block, as the walk would find it.
enum class Ahead {
  kUnknown,          // read on line by line
  kNoTemplate,       // no line ahead holds the call name: the walk ends
  kTemplateInBlock,  // the first line with the call name lies inside a block
  kTemplateOutside,  // it lies outside a block: the walk reads it as its own line
};
struct Lookahead {
  Ahead what = Ahead::kUnknown;
  const char* line = nullptr;    // the start of that line
  bool headerBefore = false;     // the walk meets a header line before it
  const char* header = nullptr;  // kTemplateInBlock: the header line that opens that block
};

// Returns what lies ahead of cursor, a line start outside a block.  The
// lines before the template line hold no call name, so they only pass the
// walk in and out of blocks; which one it is in at the template line
// follows from the nearest header or END_OUTPUT line before it.
Lookahead LookAhead(const OutputSearch* search, const char* cursor);

// Returns the start of the first header line of the walk at or after from
// (a line start outside a block) that starts before limit (unless null),
// or null when there is none.
const char* FirstHeaderLine(const OutputSearch* search, const char* from, const char* limit);

// Returns the start of the first line at or after cursor (a line start
// inside a block) that holds the call name or END_OUTPUT as the block scan
// sees it, or the end of the text; the lines passed over do nothing there.
const char* NextBlockLine(const OutputSearch* search, const char* cursor);

}  // namespace torvix

#endif
