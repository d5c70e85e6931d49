// The DLL entry point: process detach (reason 0) releases every table; every
// notification, attach and thread notifications included, returns success.
#include <windows.h>

#include "torvix.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_DETACH) CleanupAllDllMemory();
  return TRUE;
}
