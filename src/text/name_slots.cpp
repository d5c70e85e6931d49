/*
 * Computes the case-folded name hash whose low bits give ProbeNameSlot its starting slot.
 */
#include "text/name_slots.h"

#include "text/text_ops.h"

namespace torvix {

unsigned HashFoldedName(const char* name, size_t limit) {
  unsigned hash = 2166136261u;
  // Testing limit first allows an unterminated name of limit characters.
  for (size_t i = 0; i < limit && name[i] != '\0'; ++i) {
    hash ^= FoldCase(static_cast<unsigned char>(name[i]));
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace torvix
