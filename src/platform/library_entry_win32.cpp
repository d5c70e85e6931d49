// The DLL entry point: process detach (reason 0) releases every table; every
// notification, attach and thread notifications included, returns success.
// The exports' lock is never taken here: it is retired first.
#include <windows.h>

#include "platform/platform.h"
#include "torvix.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_DETACH) {
    torvix::platform::RetireExportLock();
    CleanupAllDllMemory();
  }
  return TRUE;
}
