// The model's calls beyond the five exports, compiled with the model's
// code: what the comparisons need of its seams and of its operations.
#include "config/ini_reader.h"
#include "fixed_clock.h"
#include "platform/platform.h"
#include "reference/reference_lookup.h"
#include "text/memory.h"
#include "trace/trace.h"

extern "C" {

void ModelFreeWideString(TorvixBstr text) { torvix::platform::FreeWideString(text); }

void ModelFixTraceClock(int fixed) {
  if (fixed != 0)
    torvix::TraceClockSeam::Set(torvix::model::FixedTraceClock);
  else
    torvix::TraceClockSeam::Reset();
}

int ModelReadIniValue(StatusCode* status, const char* section, const char* key, char* result,
                      int capacity, const char* path, const char* text) {
  return torvix::ReadIniValue(status, section, key, result, capacity, path, text);
}

StatusCode ModelFindReferenceBlock(const char* cycleName, char* block, const char** cursor,
                                   int* iEntry) {
  return torvix::FindReferenceBlock(cycleName, block, cursor, iEntry);
}

StatusCode ModelConvertFromReference(const char* refFile, char* callText, const char* cycleName,
                                     char** result, int* iEntry, int* lineCount) {
  return torvix::ConvertFromReference(refFile, callText, cycleName, result, iEntry, lineCount);
}

void ModelFreeMem(void* block) { torvix::FreeMem(block); }

}  // extern "C"
