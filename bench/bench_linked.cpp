// The exports of the library the program links (the timing harness links
// the shared library, the suite the library code itself).
#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <oleauto.h>
#endif

#include "bench_cases.h"

namespace torvix::bench {

namespace {

// The wide results are OLE Automation strings: on Windows released through
// the system's SysFreeString, on Linux through the library's own.
void FreeString(TorvixBstr text) { SysFreeString(text); }

}  // namespace

const Library& LinkedLibrary() {
  static const Library linked = {VbCycleForWizard, SetCycleForWizard, MemCycleForWizardFree,
                                 GenRefDatForWizard, FreeString};
  return linked;
}

}  // namespace torvix::bench
