#include "model/model.h"

#include "model/fixed_clock.h"
#include "platform/platform.h"
#include "text/acceleration.h"
#include "trace/trace.h"

extern "C" {
StatusCode TORVIX_CALL ModelVbCycleForWizard(const TorvixWideChar* line, TorvixBstr* result,
                                             int32_t* iEntry, int32_t* lineCount);
StatusCode TORVIX_CALL ModelSetCycleForWizard(const char* refFile, const char* line, char** result,
                                              int32_t* iEntry, int32_t* lineCount);
StatusCode TORVIX_CALL ModelMemCycleForWizardFree(char** result);
StatusCode TORVIX_CALL ModelGenRefDatForWizard(const char* refFile);
StatusCode TORVIX_CALL ModelCleanupAllDllMemory(void);
void ModelFreeWideString(TorvixBstr text);
void ModelFixTraceClock(int fixed);
void ModelSetAllAccelerations(int on);
}

namespace torvix::model {

namespace {
void FreeProductWideString(TorvixBstr text) { platform::FreeWideString(text); }

void FixProductTraceClock(int fixed) {
  if (fixed != 0)
    TraceClockSeam::Set(FixedTraceClock);
  else
    TraceClockSeam::Reset();
}

void SetAllProductAccelerations(int on) { SetAllAccelerations(on != 0); }
}  // namespace

const Library kProduct = {"product",
                          VbCycleForWizard,
                          SetCycleForWizard,
                          MemCycleForWizardFree,
                          GenRefDatForWizard,
                          CleanupAllDllMemory,
                          FreeProductWideString,
                          FixProductTraceClock,
                          SetAllProductAccelerations};

const Library kModel = {"model",
                        ModelVbCycleForWizard,
                        ModelSetCycleForWizard,
                        ModelMemCycleForWizardFree,
                        ModelGenRefDatForWizard,
                        ModelCleanupAllDllMemory,
                        ModelFreeWideString,
                        ModelFixTraceClock,
                        ModelSetAllAccelerations};

}  // namespace torvix::model
