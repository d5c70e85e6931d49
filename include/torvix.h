/*
 * torvix: cycle-support library for a CNC operator panel.
 *
 * The library turns one NC program line that holds a cycle call into a
 * cycle-support block, reading only the panel's INI and mask-definition
 * files.  It can also write a reference file with the ready block of every
 * configured cycle and convert from that file.
 *
 * Calling rules
 *  - Every function uses the Windows standard calling convention (stdcall) on
 *    Windows; the macro TORVIX_CALL is empty elsewhere.
 *  - Calls may come from several threads at once: every function holds one
 *    process-wide lock of the library for its whole length, so overlapping
 *    calls run one after another and answer as the same calls made one at
 *    a time.  No lock of the caller's is needed.
 *  - The 8-bit result of SetCycleForWizard belongs to the caller after a
 *    successful call and is given back through MemCycleForWizardFree only.
 *    The wide result of VbCycleForWizard is an OLE Automation string, released
 *    with SysFreeString.
 *  - All 8-bit texts are in the system ANSI code page (Windows-1252 in the
 *    Linux build).
 *
 * Trace
 *  - The German trace is written only while its file already exists; the
 *    library never creates it.  Its file is clip.clp\ums_err.com below the
 *    data root (dh.ini), unless the calling process sets the environment
 *    variable TORVIX_TRACE_FILE (TORVIX_TRACE_FILE_VARIABLE below):
 *      not set       the trace file below the data root, as always;
 *      a path        that file instead, written only while it exists as a
 *                    regular file reached without a link (at most 259
 *                    characters; a longer value means no trace);
 *      empty         no trace at all.
 *    The variable is read at every trace write (on Windows from the
 *    process's environment block, so a value set after the DLL was loaded
 *    counts).  Tracing changes one result: with the trace on, a failed
 *    conversion from a reference file is tried once more without it.
 *
 * Limits
 *  - An input line holds at most 511 bytes (for VbCycleForWizard: after its
 *    conversion to 8-bit text).  A longer line is refused with
 *    TORVIX_STATUS_TEXT_TOO_LONG; it is never cut.  The same status refuses
 *    a text before the first "(" of more than 127 bytes, a cycle-support
 *    block of more than 2047 bytes and a cycle call line of more than 511
 *    bytes.
 */
#ifndef TORVIX_H
#define TORVIX_H

/* Version of the library.  These lines are the one place where the version
   is written: the build reads it from here for the DLL's and the tool's
   version resources, the Linux library's file name and SONAME
   (libtorvix.so.MAJOR) and the packages.  A minor version adds and a patch
   version mends; only a major version may change what a caller relies on
   (see the guide's compatibility promise). */
#define TORVIX_VERSION_MAJOR 1
#define TORVIX_VERSION_MINOR 2
#define TORVIX_VERSION_PATCH 0
#define TORVIX_VERSION "1.2.0"
/* MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in the preprocessor. */
#define TORVIX_VERSION_NUMBER \
  (TORVIX_VERSION_MAJOR * 10000 + TORVIX_VERSION_MINOR * 100 + TORVIX_VERSION_PATCH)

/* The environment variable that sends the trace elsewhere or switches it
   off (see "Trace" above). */
#define TORVIX_TRACE_FILE_VARIABLE "TORVIX_TRACE_FILE"

#include <stddef.h> /* wchar_t in C */
#include <stdint.h>

#ifdef _WIN32
#define TORVIX_CALL __stdcall
#else
#define TORVIX_CALL
#endif

#if defined(TORVIX_BUILDING_LIBRARY) && !defined(_WIN32)
#define TORVIX_API __attribute__((visibility("default")))
#else
#define TORVIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* UTF-16 code unit and OLE Automation string handle. */
#ifdef _WIN32
typedef wchar_t TorvixWideChar;
#else
typedef uint16_t TorvixWideChar;
#endif
typedef TorvixWideChar *TorvixBstr;

/* Status codes returned by the exports (0 is success).  Every name has the
   library's own prefix TORVIX_STATUS_, so the header can be included before
   or after windows.h and ntstatus.h: their STATUS_ values stay untouched. */
typedef int32_t StatusCode;

enum {
  TORVIX_STATUS_OK = 0,
  /* A file cannot be opened for reading (also: an empty path). */
  TORVIX_STATUS_FILE_NOT_FOUND = -1,
  /* A file is empty or nothing could be read (internal only). */
  TORVIX_STATUS_READ_FAILED = 1,
  /* The mask definition has no OUTPUT block for Output (and Version). */
  TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND = 123,
  /* The OUTPUT block holds no line with the cycle call. */
  TORVIX_STATUS_CALL_LINE_NOT_FOUND = 456,
  /* The mask's DEF variable count differs from Anzp, or a version
     parenthesis is not closed. */
  TORVIX_STATUS_DEF_COUNT_MISMATCH = 789,
  /* The mask-definition file cannot be read or lacks the mask (Mname). */
  TORVIX_STATUS_MASK_NOT_FOUND = 800,
  /* A memory request failed; also a conversion that reported success
     without any text. */
  TORVIX_STATUS_NO_MEMORY = 837,
  /* A required pointer argument is null. */
  TORVIX_STATUS_BAD_ARGUMENT = 1003,
  /* No memory for the whole text of a file (internal only). */
  TORVIX_STATUS_FILE_BUFFER_FAILED = 1111,
  /* The input line is empty, begins with ";" or holds no "(". */
  TORVIX_STATUS_NO_CYCLE_IN_INPUT = 2000,
  /* An INI section was not found, no wizard.ini exists, or the
     description-file list names no file at all. */
  TORVIX_STATUS_NOT_FOUND = 2001,
  /* A description lacks a required key (or a value does not fit its
     field), dh.ini lacks kovhome, or the reference file yields no usable
     block for the cycle. */
  TORVIX_STATUS_DESCRIPTION_FAULTY = 2002,
  /* Added by torvix: an input line, its name part, a cycle call line or a
     cycle-support block exceeds the library's capacity; it is refused,
     never cut. */
  TORVIX_STATUS_TEXT_TOO_LONG = 2003,
  /* Added by torvix: the reference file cannot be created or written;
     a previous reference file stays untouched. */
  TORVIX_STATUS_WRITE_FAILED = 2004
};

/* Ordinal 1: converts a UTF-16 line; *result receives an OLE string. */
TORVIX_API StatusCode TORVIX_CALL VbCycleForWizard(const TorvixWideChar *line, TorvixBstr *result,
                                                   int32_t *iEntry, int32_t *lineCount);

/* Ordinal 2: converts an 8-bit line, from refFile when it is not null. */
TORVIX_API StatusCode TORVIX_CALL SetCycleForWizard(const char *refFile, const char *line,
                                                    char **result, int32_t *iEntry,
                                                    int32_t *lineCount);

/* Ordinal 3: releases a result of SetCycleForWizard and nulls *result. */
TORVIX_API StatusCode TORVIX_CALL MemCycleForWizardFree(char **result);

/* Ordinal 4: writes the reference file of every configured cycle. */
TORVIX_API StatusCode TORVIX_CALL GenRefDatForWizard(const char *refFile);

/* Ordinal 5: releases every table the library keeps between calls. */
TORVIX_API StatusCode TORVIX_CALL CleanupAllDllMemory(void);

#ifndef _WIN32
/* OLE Automation strings of the Linux build (same layout as on Windows: a
   32-bit byte length before the first unit, a terminating zero unit). */
TORVIX_API TorvixBstr SysAllocStringLen(const TorvixWideChar *source, unsigned int length);
TORVIX_API void SysFreeString(TorvixBstr text);
TORVIX_API unsigned int SysStringLen(TorvixBstr text);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TORVIX_H */
