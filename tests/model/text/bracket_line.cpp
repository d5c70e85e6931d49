// The model passes over no line: each caller reads every line and looks
// for the "[" itself.
#include "text/line_reader.h"

namespace torvix {

const char* NextBracketLine(const char* cursor, size_t) { return cursor; }

}  // namespace torvix
