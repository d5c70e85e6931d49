/* Included last by every generated include-order case (C and C++): records
   the library's status values as that translation unit sees them, and
   Windows' own STATUS_NO_MEMORY when a Windows header defined it. */
#ifndef TORVIX_TESTS_INCLUDE_ORDER_CASE_H
#define TORVIX_TESTS_INCLUDE_ORDER_CASE_H

#include "include_order_values.h"

#ifdef STATUS_NO_MEMORY
/* The cast brings the value to one signed type, whichever type the Windows header gave it:
   0xC0000017 becomes -1073741801, the number the test program compares with. The #ifdef is decided
   here, once per translation unit, but STATUS_NO_MEMORY itself is expanded only where a case
   function is defined, so it must still be defined at that point. Only a macro is noticed; an enum
   constant of that name would not select this branch. */
#define TORVIX_CASE_WINDOWS_NO_MEMORY ((int32_t)STATUS_NO_MEMORY)
#else
/* Both branches define the macro because the case function assigns it unconditionally. Zero
   differs from the Windows value, so the test can tell the two apart: a row marked as having a
   Windows header fails if it ends up here, and a row without one fails if it does not. */
#define TORVIX_CASE_WINDOWS_NO_MEMORY ((int32_t)0)
#endif

/* Defines the case's function NAME, which fills *values. */
#define TORVIX_INCLUDE_ORDER_CASE(NAME)                                                  \
  TORVIX_CASE_LINKAGE void NAME(IncludeOrderValues *values) {                            \
    const int32_t codes[kIncludeOrderCodeCount] = {TORVIX_STATUS_OK,                     \
                                                   TORVIX_STATUS_FILE_NOT_FOUND,         \
                                                   TORVIX_STATUS_READ_FAILED,            \
                                                   TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND, \
                                                   TORVIX_STATUS_CALL_LINE_NOT_FOUND,    \
                                                   TORVIX_STATUS_DEF_COUNT_MISMATCH,     \
                                                   TORVIX_STATUS_MASK_NOT_FOUND,         \
                                                   TORVIX_STATUS_NO_MEMORY,              \
                                                   TORVIX_STATUS_BAD_ARGUMENT,           \
                                                   TORVIX_STATUS_FILE_BUFFER_FAILED,     \
                                                   TORVIX_STATUS_NO_CYCLE_IN_INPUT,      \
                                                   TORVIX_STATUS_NOT_FOUND,              \
                                                   TORVIX_STATUS_DESCRIPTION_FAULTY,     \
                                                   TORVIX_STATUS_TEXT_TOO_LONG,          \
                                                   TORVIX_STATUS_WRITE_FAILED};          \
    int i;                                                                               \
    for (i = 0; i < kIncludeOrderCodeCount; ++i) values->codes[i] = codes[i];            \
    values->windowsNoMemory = TORVIX_CASE_WINDOWS_NO_MEMORY;                             \
    values->statusSize = (int32_t)sizeof(StatusCode);                                    \
  }

#endif
