/* consumer.c: converts one NC line with torvix, on Linux and on Windows, as
   8-bit text and as UTF-16, and prints the block.
     consumer "N10 DRL22(10,0,2,-15)" [RUN_FOLDER]
   The library reads the panel's configuration relative to the current
   folder: RUN_FOLDER is the panel's run folder.  Built through the package's
   CMake package (CMakeLists.txt beside this file) or its pkg-config file:
     cc consumer.c $(pkg-config --cflags --libs torvix) -o consumer */
#include <stdio.h>
#include <string.h>

#include "torvix.h"

#ifdef _WIN32
#include <direct.h>  /* _chdir */
#include <windows.h> /* SysFreeString, SysStringLen (oleaut32) */
#define ChangeFolder _chdir
#else
#include <unistd.h> /* chdir */
#define ChangeFolder chdir
#endif

int main(int argc, char **argv) {
  const char *line = argc > 1 ? argv[1] : "N10 DRL22(10,0,2,-15)";
  char *block = NULL;
  int32_t entry = 0;
  int32_t lines = 0;
  TorvixWideChar wideLine[512];
  TorvixBstr wide = NULL;
  size_t length = strlen(line);
  size_t i;
  StatusCode status;

  if (argc > 2 && ChangeFolder(argv[2]) != 0) {
    fprintf(stderr, "cannot change to %s\n", argv[2]);
    return 1;
  }
  printf("; torvix %s\n", TORVIX_VERSION);

  status = SetCycleForWizard(NULL, line, &block, &entry, &lines);
  if (status != TORVIX_STATUS_OK) {
    fprintf(stderr, "SetCycleForWizard: status %ld\n", (long)status);
    return 1;
  }
  printf("%s; %ld lines, entry %ld\n", block, (long)lines, (long)entry);
  MemCycleForWizardFree(&block);

  /* An ASCII line widens unit by unit. */
  if (length >= sizeof wideLine / sizeof wideLine[0]) return 1;
  for (i = 0; i <= length; ++i) wideLine[i] = (TorvixWideChar)(unsigned char)line[i];
  lines = 0;
  status = VbCycleForWizard(wideLine, &wide, &entry, &lines);
  if (status != TORVIX_STATUS_OK) {
    fprintf(stderr, "VbCycleForWizard: status %ld\n", (long)status);
    return 1;
  }
  /* The wide result is an OLE Automation string: SysFreeString of oleaut32
     on Windows, of libtorvix.so on Linux. */
  printf("; wide result: %u characters\n", SysStringLen(wide));
  SysFreeString(wide);
  CleanupAllDllMemory();
  return 0;
}
