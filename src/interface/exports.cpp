// The five exported functions: conversion of a wide or an 8-bit line,
// release of a result text, reference file generation and release of every
// table the library keeps between calls.  Each holds the exports' lock for
// its whole length, so that calls from several threads at once run one
// after another, as a single caller would make them; an export that calls
// another takes the (recursive) lock again.
#include "blockgen/mask_cache.h"
#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "config/search_order.h"
#include "interface/convert_driver.h"
#include "platform/platform.h"
#include "reference/cycle_name_list.h"
#include "reference/reference_generation.h"
#include "text/memory.h"
#include "text/status_codes.h"
#include "text/text_ops.h"
#include "trace/trace.h"

using namespace torvix;

namespace {

// Starts the trace, which finds its file below the data root of dh.ini.
int StartPanelTrace() {
  static_assert(kDataRootCapacity <= kTraceDataRootCapacity,
                "the data root fits the trace's buffer");
  return StartTrace(ReadDataRoot);
}

}  // namespace

extern "C" {

TORVIX_API StatusCode TORVIX_CALL VbCycleForWizard(const TorvixWideChar* line, TorvixBstr* result,
                                                   int32_t* iEntry, int32_t* lineCount) {
  platform::ExportLockScope oneCallAtATime;
  if (!oneCallAtATime.held()) return STATUS_NO_MEMORY;  // no lock could be set up
  DataRootScope dataRootOnce;
  // 1. Every call starts with empty tables.  The tables are emptied before
  //    the line buffer is requested, so that a call that finds no memory
  //    for it leaves no tables behind either.
  CleanupAllDllMemory();

  // 2. A zero-filled line buffer and an empty 8-bit result slot.  The line
  //    buffer is the driver's line capacity, or larger when the converted
  //    line needs more: the driver then refuses the whole line
  //    (STATUS_TEXT_TOO_LONG) and traces it like any other conversion,
  //    instead of receiving a line cut at some code unit.
  static const TorvixWideChar kEmptyLine[1] = {0};
  const TorvixWideChar* wide = line != nullptr ? line : kEmptyLine;  // null converts as empty
  int needed = platform::WideToAnsiLength(wide);
  size_t capacity =
      needed > static_cast<int>(kLineCapacity) ? static_cast<size_t>(needed) : kLineCapacity;
  BufferSlot lineBuffer;
  BufferSlot block;
  if (lineBuffer.Alloc(capacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 3. The 8-bit line, terminator included.
  platform::WideToAnsi(wide, lineBuffer.get(), static_cast<int>(capacity));

  // 4. The trace starts.
  StartPanelTrace();

  // 5. The full conversion; a wide call never reads a reference file.
  StatusCode status = ConvertCycleLine(nullptr, lineBuffer.get(), block.slot(), iEntry, lineCount);

  // 6. A failure leaves *result as it was.
  if (status != STATUS_OK) return status;

  // 7. Success without a text is no success.
  if (block.get() == nullptr || block.get()[0] == '\0') return STATUS_NO_MEMORY;

  // 8. Without a place for the result there is nothing to hand out.
  if (result == nullptr) return STATUS_BAD_ARGUMENT;

  // 9. A wide string of as many units as the block has bytes.  When it
  //    cannot be had, the failure is reported and no string is handed out.
  //    (With a multi-byte code page the text may be shorter than that
  //    length; the string keeps the length and ends in zero units.)
  unsigned int bytes = static_cast<unsigned int>(TextLength(block.get()));
  TorvixBstr wideResult = AllocationRequestAllowed() ? platform::AllocWideString(bytes) : nullptr;
  if (wideResult == nullptr) return STATUS_NO_MEMORY;
  platform::AnsiToWide(block.get(), wideResult, static_cast<int>(bytes) + 1);
  *result = wideResult;

  // 10. The 8-bit block goes back to the library's heap.
  return MemCycleForWizardFree(block.slot());
}

TORVIX_API StatusCode TORVIX_CALL SetCycleForWizard(const char* refFile, const char* line,
                                                    char** result, int32_t* iEntry,
                                                    int32_t* lineCount) {
  platform::ExportLockScope oneCallAtATime;
  if (!oneCallAtATime.held()) return STATUS_NO_MEMORY;  // no lock could be set up
  DataRootScope dataRootOnce;
  // 1. The trace starts.
  StartPanelTrace();

  // 2. The conversion, from refFile when one is given.
  StatusCode status = ConvertCycleLine(refFile, line, result, iEntry, lineCount);

  // 3. Only while tracing, a failed conversion from the reference file is
  //    followed by the full conversion, and the tables are emptied after it.
  if (refFile != nullptr && TraceEnabled && status != STATUS_OK) {
    MemCycleForWizardFree(result);
    status = ConvertCycleLine(nullptr, line, result, iEntry, lineCount);
    CleanupAllDllMemory();
  }

  // 4. The tables stay for the next call.
  return status;
}

TORVIX_API StatusCode TORVIX_CALL MemCycleForWizardFree(char** result) {
  // Without a lock (none could be set up, or the library is being
  // unloaded) no other call runs: the converting exports then refuse.
  platform::ExportLockScope oneCallAtATime;
  // Result texts come from AllocBuffer; a null pointer is ignored.
  if (result != nullptr) FreeBuffer(result);
  return STATUS_OK;
}

TORVIX_API StatusCode TORVIX_CALL GenRefDatForWizard(const char* refFile) {
  platform::ExportLockScope oneCallAtATime;
  if (!oneCallAtATime.held()) return STATUS_NO_MEMORY;  // no lock could be set up
  DataRootScope dataRootOnce;
  // The trace starts, the run begins and ends with empty tables, and it
  // converts every cycle as SetCycleForWizard would.
  StartPanelTrace();
  CleanupAllDllMemory();
  StatusCode status = GenerateReferenceFile(refFile, ConvertCycleLine);
  CleanupAllDllMemory();
  return status;
}

TORVIX_API StatusCode TORVIX_CALL CleanupAllDllMemory(void) {
  platform::ExportLockScope oneCallAtATime;  // none while unloading: see MemCycleForWizardFree
  // Each owner empties its table, in this order; a release does nothing on
  // an empty table.  TraceEnabled and RefGenActive are left as they are.
  ReleaseIniFileList();
  ReleaseDescriptionFileCache();
  ReleaseMaskFileCache();
  ReleaseCycleNameList();
  return STATUS_OK;
}

}  // extern "C"
