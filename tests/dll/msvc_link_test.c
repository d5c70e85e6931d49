/* A caller built the way Microsoft's toolchain builds it: compiled for the
   i686-pc-windows-msvc target and linked by lld-link against torvix.lib,
   without any C runtime.  Every import must resolve through its decorated
   stdcall name and bind to the DLL's undecorated export; the exit code has
   one bit per call that answered wrongly (0: all right). */
#include "torvix.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

void __cdecl mainCRTStartup(void) {
  char *text = 0;
  int32_t entry = -7;
  int32_t lines = 0;
  TorvixBstr wide = 0;
  unsigned int failures = 0;
  /* Referring to the generating export makes it an import as well. */
  StatusCode(TORVIX_CALL *volatile generate)(const char *) = &GenRefDatForWizard;

  if (CleanupAllDllMemory() != TORVIX_STATUS_OK) failures |= 1u;
  if (SetCycleForWizard(0, "", &text, &entry, &lines) != TORVIX_STATUS_NO_CYCLE_IN_INPUT)
    failures |= 2u;
  if (SetCycleForWizard(0, 0, &text, &entry, &lines) != TORVIX_STATUS_BAD_ARGUMENT) failures |= 4u;
  if (MemCycleForWizardFree(&text) != TORVIX_STATUS_OK || text != 0) failures |= 8u;
  if (VbCycleForWizard(0, &wide, &entry, &lines) != TORVIX_STATUS_NO_CYCLE_IN_INPUT || wide != 0)
    failures |= 16u;
  if (generate == 0) failures |= 32u;
  ExitProcess(failures);
}
