/* load_by_ordinal.c: loads torvix.dll at run time, without an import
   library, and finds its exports by name and by ordinal.
     load_by_ordinal "N10 DRL22(10,0,2,-15)" [RUN_FOLDER]
   Build (32-bit), from the unpacked package's folder, beside torvix.dll:
     i686-w64-mingw32-gcc -Iinclude doc/examples/c/load_by_ordinal.c -o bin/load_by_ordinal.exe
     cl /Iinclude /Febin\ doc\examples\c\load_by_ordinal.c */
#include <stdio.h>
#include <windows.h>

#include "torvix.h"

/* The exports' types, stdcall (TORVIX_CALL) included. */
typedef StatusCode(TORVIX_CALL *SetCycleFn)(const char *, const char *, char **, int32_t *,
                                            int32_t *);
typedef StatusCode(TORVIX_CALL *MemFreeFn)(char **);
typedef StatusCode(TORVIX_CALL *CleanupFn)(void);

int main(int argc, char **argv) {
  const char *line = argc > 1 ? argv[1] : "N10 DRL22(10,0,2,-15)";
  char *block = NULL;
  int32_t entry = 0;
  int32_t lines = 0;
  StatusCode status;
  HMODULE dll;
  SetCycleFn setCycle;
  MemFreeFn memFree;
  CleanupFn cleanup;

  if (argc > 2 && !SetCurrentDirectoryA(argv[2])) {
    fprintf(stderr, "cannot change to %s\n", argv[2]);
    return 1;
  }
  dll = LoadLibraryA("torvix.dll");
  if (dll == NULL) {
    fprintf(stderr, "torvix.dll not found (error %lu)\n", GetLastError());
    return 1;
  }
  /* The names are undecorated; the ordinals are fixed (torvix.def):
     1 VbCycleForWizard, 2 SetCycleForWizard, 3 MemCycleForWizardFree,
     4 GenRefDatForWizard, 5 CleanupAllDllMemory. */
  setCycle = (SetCycleFn)(void (*)(void))GetProcAddress(dll, "SetCycleForWizard");
  memFree = (MemFreeFn)(void (*)(void))GetProcAddress(dll, MAKEINTRESOURCEA(3));
  cleanup = (CleanupFn)(void (*)(void))GetProcAddress(dll, MAKEINTRESOURCEA(5));
  if (setCycle == NULL || memFree == NULL || cleanup == NULL) {
    fprintf(stderr, "an export is missing\n");
    FreeLibrary(dll);
    return 1;
  }

  status = setCycle(NULL, line, &block, &entry, &lines);
  if (status == TORVIX_STATUS_OK) {
    printf("%s", block);
    printf("; %ld lines, entry %ld\n", (long)lines, (long)entry);
  } else {
    fprintf(stderr, "SetCycleForWizard: status %ld\n", (long)status);
  }
  memFree(&block);
  cleanup();
  FreeLibrary(dll); /* unloading releases the library's tables as well */
  return status == TORVIX_STATUS_OK ? 0 : 1;
}
