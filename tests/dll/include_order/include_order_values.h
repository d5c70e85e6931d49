/* What one include-order case reports (shared by the C and C++ cases and
   the test program). */
#ifndef TORVIX_TESTS_INCLUDE_ORDER_VALUES_H
#define TORVIX_TESTS_INCLUDE_ORDER_VALUES_H

#include <stdint.h>

/* Number of public status codes, in the order of torvix.h. */
#define kIncludeOrderCodeCount 15

typedef struct IncludeOrderValues {
  int32_t codes[kIncludeOrderCodeCount];
  /* Windows' STATUS_NO_MEMORY as the case sees it, 0 without one. */
  int32_t windowsNoMemory;
  int32_t statusSize;
} IncludeOrderValues;

#ifdef __cplusplus
#define TORVIX_CASE_LINKAGE extern "C"
#else
#define TORVIX_CASE_LINKAGE
#endif

#endif
