// The model's section search reads and trims every line from the cursor
// on until one is the wanted header.
#include "config/section_search.h"

#include "config/ini_lines.h"
#include "text/line_reader.h"

namespace torvix {

bool FindSection(const char** cursor, char* line, char* scratch, size_t capacity,
                 const char* wanted, bool wantedFits) {
  while (ReadLine(line, capacity, cursor) != nullptr) {
    TrimBoth(line);
    if (KindOf(line) == LineKind::kHeader && HeaderMatches(line, scratch, wanted, wantedFits))
      return true;
  }
  return false;
}

}  // namespace torvix
