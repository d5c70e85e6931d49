/* Converts one NC program line with libtorvix and prints the status, and
   the cycle-support block when the conversion gave one. */
#include <stdio.h>

#include "torvix.h"

int main(int argc, char **argv) {
  const char *line = argc > 1 ? argv[1] : "N10 CYC12(1,2)";
  char *block = NULL;
  int32_t entry = 0;
  int32_t lineCount = 0;
  StatusCode status = SetCycleForWizard(NULL, line, &block, &entry, &lineCount);
  printf("line: %s\nstatus: %d\n", line, (int)status);
  if (status == STATUS_OK && block != NULL) {
    printf("iEntry: %d, lines: %d\n%s", (int)entry, (int)lineCount, block);
  }
  MemCycleForWizardFree(&block);
  CleanupAllDllMemory();
  /* The call was made and its status printed: that is the job done,
     whatever the status says. */
  return 0;
}
