/* convert_line.c: converts one NC line with torvix.dll, linked through its
   import library (lib/libtorvix.dll.a for mingw, lib/torvix.lib for
   Microsoft's linker), once as 8-bit text and once as UTF-16.
     convert_line "N10 DRL22(10,0,2,-15)" [RUN_FOLDER]
   The library reads the panel's configuration relative to the current
   folder (..\user, ..\oem, ...): RUN_FOLDER is the panel's run folder.
   Build (32-bit), from the unpacked package's folder, beside torvix.dll:
     i686-w64-mingw32-gcc -Iinclude doc/examples/c/convert_line.c -Llib -ltorvix -loleaut32
       -o bin/convert_line.exe
     cl /Iinclude /Febin\ doc\examples\c\convert_line.c lib\torvix.lib oleaut32.lib */
#include <stdio.h>
#include <windows.h>

#include "torvix.h"

int main(int argc, char **argv) {
  const char *line = argc > 1 ? argv[1] : "N10 DRL22(10,0,2,-15)";
  char *block = NULL; /* null before each call */
  int32_t entry = 0;
  int32_t lines = 0; /* 0 before each call: the reference path adds to it */
  StatusCode status;
  wchar_t wideLine[512];
  TorvixBstr wide = NULL;

  if (argc > 2 && !SetCurrentDirectoryA(argv[2])) {
    fprintf(stderr, "cannot change to %s\n", argv[2]);
    return 1;
  }

  /* 8-bit line, no reference file (NULL, not ""). */
  status = SetCycleForWizard(NULL, line, &block, &entry, &lines);
  if (status != TORVIX_STATUS_OK) {
    fprintf(stderr, "SetCycleForWizard: status %ld\n", (long)status);
    return 1;
  }
  printf("%s", block);
  printf("; %ld lines, entry %ld\n", (long)lines, (long)entry);
  MemCycleForWizardFree(&block); /* never free(): the library's own heap */

  /* The same line as UTF-16; the result is an OLE Automation string. */
  if (MultiByteToWideChar(CP_ACP, 0, line, -1, wideLine, 512) == 0) return 1;
  status = VbCycleForWizard(wideLine, &wide, &entry, &lines);
  if (status != TORVIX_STATUS_OK) {
    fprintf(stderr, "VbCycleForWizard: status %ld\n", (long)status);
    return 1;
  }
  printf("; wide result: %u characters\n", SysStringLen(wide));
  SysFreeString(wide);

  CleanupAllDllMemory(); /* after the configuration changed, or at the end */
  return 0;
}
