// Writing the reference file: the ready block of every configured cycle.
#ifndef TORVIX_REFERENCE_REFERENCE_GENERATION_H
#define TORVIX_REFERENCE_REFERENCE_GENERATION_H

#include "torvix.h"

namespace torvix {

StatusCode GenerateReferenceFile(const char* refFile);
StatusCode CollectCycleNames(const char* fileName);
StatusCode ScanDescriptionFile(int position, const char* path);
// Trims name in place and appends it unless present; 0 or 837.
StatusCode AddCycleName(char* name);
int GetCycleName(int index, char* buffer, int* capacity);
void ReleaseCycleNameList();
StatusCode WriteReferenceRecord(int descriptor, const char* text,
                                int entryValue);

}  // namespace torvix

#endif
