// The model indexes no sections: every lookup scans its text from the top.
#include "config/section_index.h"

namespace torvix {

StatusCode BuildSectionIndex(const char*, SectionIndex* index) {
  *index = SectionIndex{0, nullptr, 0, nullptr, nullptr, 0, 0};
  return STATUS_OK;
}

bool FindIndexedSection(const SectionIndex*, const char*, size_t*) { return false; }

// Never asked: no section is found through the model's index.
const char* IndexedHeaderLine(const char* text, size_t) { return text; }

void ReleaseSectionIndex(SectionIndex*) {}

const SectionIndex* HeldSectionIndex(SectionIndex**, const char*) { return nullptr; }

}  // namespace torvix
