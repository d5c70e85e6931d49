// The product's and the model's calls side by side.
#include "model/model.h"

#include "model/fixed_clock.h"
#include "platform/platform.h"
#include "trace/trace.h"

namespace torvix::model {

namespace {
void FreeProductWideString(TorvixBstr text) { platform::FreeWideString(text); }

void FixProductTraceClock(int fixed) {
  // This sets the product's clock only; a comparison of traces has to fix the model's clock
  // through kModel as well.
  if (fixed != 0)
    TraceClockSeam::Set(FixedTraceClock);
  else
    TraceClockSeam::Reset();
}
}  // namespace

// The initialisers are positional and must follow the field order of Library. The seven function
// types all differ, so a swapped pair does not compile.
const Library kProduct = {VbCycleForWizard,    SetCycleForWizard,   MemCycleForWizardFree,
                          GenRefDatForWizard,  CleanupAllDllMemory, FreeProductWideString,
                          FixProductTraceClock};

const Library kModel = {ModelVbCycleForWizard,      ModelSetCycleForWizard,
                        ModelMemCycleForWizardFree, ModelGenRefDatForWizard,
                        ModelCleanupAllDllMemory,   ModelFreeWideString,
                        ModelFixTraceClock};

}  // namespace torvix::model
