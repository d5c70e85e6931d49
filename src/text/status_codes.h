// The status codes under the names the library's own code uses (STATUS_...),
// with the values of the public TORVIX_STATUS_ constants of torvix.h.  Only
// the library and its tests include this header; callers use the public
// names, which cannot clash with the STATUS_ values of windows.h.
#ifndef TORVIX_TEXT_STATUS_CODES_H
#define TORVIX_TEXT_STATUS_CODES_H

#include "torvix.h"

// windows.h defines STATUS_NO_MEMORY as a system status value; inside the
// library the name is code 837.  (The platform layer includes windows.h
// before this header.)
#ifdef STATUS_NO_MEMORY
#undef STATUS_NO_MEMORY
#endif

inline constexpr StatusCode STATUS_OK = TORVIX_STATUS_OK;
inline constexpr StatusCode STATUS_FILE_NOT_FOUND = TORVIX_STATUS_FILE_NOT_FOUND;
inline constexpr StatusCode STATUS_READ_FAILED = TORVIX_STATUS_READ_FAILED;
inline constexpr StatusCode STATUS_OUTPUT_BLOCK_NOT_FOUND = TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND;
inline constexpr StatusCode STATUS_CALL_LINE_NOT_FOUND = TORVIX_STATUS_CALL_LINE_NOT_FOUND;
inline constexpr StatusCode STATUS_DEF_COUNT_MISMATCH = TORVIX_STATUS_DEF_COUNT_MISMATCH;
inline constexpr StatusCode STATUS_MASK_NOT_FOUND = TORVIX_STATUS_MASK_NOT_FOUND;
inline constexpr StatusCode STATUS_NO_MEMORY = TORVIX_STATUS_NO_MEMORY;
inline constexpr StatusCode STATUS_BAD_ARGUMENT = TORVIX_STATUS_BAD_ARGUMENT;
inline constexpr StatusCode STATUS_FILE_BUFFER_FAILED = TORVIX_STATUS_FILE_BUFFER_FAILED;
inline constexpr StatusCode STATUS_NO_CYCLE_IN_INPUT = TORVIX_STATUS_NO_CYCLE_IN_INPUT;
inline constexpr StatusCode STATUS_NOT_FOUND = TORVIX_STATUS_NOT_FOUND;
inline constexpr StatusCode STATUS_DESCRIPTION_FAULTY = TORVIX_STATUS_DESCRIPTION_FAULTY;
inline constexpr StatusCode STATUS_TEXT_TOO_LONG = TORVIX_STATUS_TEXT_TOO_LONG;
inline constexpr StatusCode STATUS_WRITE_FAILED = TORVIX_STATUS_WRITE_FAILED;

#endif
