// The reference model: the library in which each operation that the
// product implements faster is the plain reading of its rule (the files
// below tests/model/, each in place of its namesake below src/).  A test
// runs the same calls on the product and on the model and compares every
// output; both live in one program, each with its own tables.
#ifndef TORVIX_TESTS_MODEL_MODEL_H
#define TORVIX_TESTS_MODEL_MODEL_H

#include "torvix.h"

namespace torvix::model {

// The calls of one library, the product or the model.
struct Library {
  const char* name;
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
  // Turns every acceleration on or off.
  void (*SetAllAccelerations)(int on);
};

extern const Library kProduct;
extern const Library kModel;

}  // namespace torvix::model

#endif
