// The reference model: the library in which each operation that the
// product implements faster is the plain reading of its rule (the files
// below tests/model/, each in place of its namesake below src/).  A test
// runs the same calls on the product and on the model and compares every
// output; both live in one program, each with its own tables.
#ifndef TORVIX_TESTS_MODEL_MODEL_H
#define TORVIX_TESTS_MODEL_MODEL_H

#include "torvix.h"

// The model's exports (the library's, prefixed) and its operations that
// the comparisons call directly, as the library's own operations of the
// same names (without the prefix) do.
extern "C" {
StatusCode TORVIX_CALL ModelVbCycleForWizard(const TorvixWideChar* line, TorvixBstr* result,
                                             int32_t* iEntry, int32_t* lineCount);
StatusCode TORVIX_CALL ModelSetCycleForWizard(const char* refFile, const char* line, char** result,
                                              int32_t* iEntry, int32_t* lineCount);
StatusCode TORVIX_CALL ModelMemCycleForWizardFree(char** result);
StatusCode TORVIX_CALL ModelGenRefDatForWizard(const char* refFile);
StatusCode TORVIX_CALL ModelCleanupAllDllMemory(void);
void ModelFreeWideString(TorvixBstr text);
// Stamps the model's trace banner with FixedTraceClock (fixed non-zero) or
// the platform's clock.
void ModelFixTraceClock(int fixed);
int ModelReadIniValue(StatusCode* status, const char* section, const char* key, char* result,
                      int capacity, const char* path, const char* text);
StatusCode ModelFindReferenceBlock(const char* cycleName, char* block, const char** cursor,
                                   int* iEntry);
StatusCode ModelConvertFromReference(const char* refFile, char* callText, const char* cycleName,
                                     char** result, int* iEntry, int* lineCount);
// Releases a heap text of the model (a result of ModelConvertFromReference).
void ModelFreeMem(void* block);
}

namespace torvix::model {

// The calls of one library, the product or the model.
struct Library {
  StatusCode(TORVIX_CALL* VbCycleForWizard)(const TorvixWideChar*, TorvixBstr*, int32_t*, int32_t*);
  StatusCode(TORVIX_CALL* SetCycleForWizard)(const char*, const char*, char**, int32_t*, int32_t*);
  StatusCode(TORVIX_CALL* MemCycleForWizardFree)(char**);
  StatusCode(TORVIX_CALL* GenRefDatForWizard)(const char*);
  StatusCode(TORVIX_CALL* CleanupAllDllMemory)();
  // Releases a wide result.
  void (*FreeWideString)(TorvixBstr);
  // Stamps the trace banner with FixedTraceClock (fixed non-zero) or the
  // platform's clock.
  void (*FixTraceClock)(int fixed);
};

extern const Library kProduct;
extern const Library kModel;

}  // namespace torvix::model

#endif
