// The cycle call line of a cycle-support block, built from the template line
// in the OUTPUT block of the cycle's mask-definition file: the steps of one
// call, the mask-file text and the trace of the outcome.  The call line of
// each variant is in call_line.cpp, the walk through the mask file in
// output_walk.cpp and its search for the mask marker in marker_search.cpp.
#include "blockgen/cycle_call.h"

#include <cstdio>

#include "blockgen/call_line.h"
#include "blockgen/call_name_index.h"
#include "blockgen/call_work.h"
#include "blockgen/mask_cache.h"
#include "blockgen/mask_marker_index.h"
#include "blockgen/output_walk.h"
#include "text/bounded_text.h"
#include "text/file_io.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"
#include "trace/trace.h"

namespace torvix {

namespace {

// Returns 0 once work->text holds the mask-file text: the cached one when
// the empty variant runs during reference generation and the cache holds
// this path, otherwise the file read now (and cached in that case).
StatusCode ObtainMaskText(CallVariant variant, CallWork* work) {
  const char* path = work->path.get();
  bool caching = variant == CallVariant::kEmpty && RefGenActive != 0;
  if (caching && MaskFileCache.count > 0) {
    const MaskCacheEntry& entry = MaskFileCache.entries[0];
    // An entry left empty by a failed CacheMaskFile never matches.
    if (entry.path != nullptr && entry.text != nullptr && CompareNoCase(entry.path, path) == 0) {
      work->text = entry.text;
      return STATUS_OK;
    }
    ReleaseMaskFileCache();
  }

  // No text means no mask, except when memory for the text was missing:
  // that is reported as what it is, 837, not as a faulty configuration.
  if (ReadWholeFileInto(&work->ownText, path) == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;
  if (work->ownText.get() == nullptr) return STATUS_MASK_NOT_FOUND;
  work->text = work->ownText.get();

  if (caching && MaskFileCache.count == 0) {
    if (CacheMaskFile(0, path, work->ownText.get()) != STATUS_OK) return STATUS_NO_MEMORY;
    work->ownText.Release();  // the cache owns the text from now on
  }
  return STATUS_OK;
}

// The indexes of the held mask-file text, handed to the walk.
const HeldTextIndexes kHeldIndexes = {IndexHeldMaskMarkers, FindIndexedMarker, IndexHeldCallNames,
                                      FindIndexedCallName};

// Returns the status of one call, all steps but the trace.
StatusCode RunCycleCall(CallVariant variant, CallWork* work, const char* dataRoot, char* callLine,
                        const char* callText, const CycleDescription* description) {
  // 1. and 2. Scratch buffers and the start of the call line.
  StatusCode status = StartCycleCall(variant, work, callLine, callText);
  if (status != STATUS_OK) return status;

  // 3. The mask-file text, with the indexes of a held one.
  status = BuildMaskPath(work->path.get(), dataRoot, description);
  if (status != STATUS_OK) return status;
  status = ObtainMaskText(variant, work);
  if (status != STATUS_OK) return status;
  work->held = &kHeldIndexes;
  if (Observing()) ReportWalk(WalkReport{WalkStep::kFileText, work->text, TextLength(work->text)});

  // 4. to 7. The walk over it and the outcome.
  return FinishCycleCall(variant, work, callLine, description);
}

// Writes the trace entry for the outcome of one call.  Messages are
// formatted into the template buffer; cut: a message keeps its first 511
// characters.
void TraceCycleCall(StatusCode status, CallWork* work, const char* callLine,
                    const CycleDescription* description) {
  char* message = work->templateText.get();
  const char* path = work->path.get() != nullptr ? work->path.get() : "";
  if (status == STATUS_NO_MEMORY) {
    TraceEntry(kTraceNoMemoryText);
    return;
  }
  if (message == nullptr) return;
  switch (status) {
    case STATUS_OK:
      TraceEntry(callLine, " gefunden in Datei ", path);
      return;
    case STATUS_OUTPUT_BLOCK_NOT_FOUND:
      if (description->Version != 0)
        std::snprintf(message, kTemplateCapacity, "%s in Datei %s nicht gefunden",
                      work->header.get(), path);
      else
        std::snprintf(message, kTemplateCapacity, "%s oder %s in Datei %s nicht gefunden",
                      work->header.get(), work->alternative.get(), path);
      TraceEntry(message);
      return;
    case STATUS_CALL_LINE_NOT_FOUND:
      std::snprintf(message, kTemplateCapacity, "%s nicht gefunden in Datei %s",
                    work->callName.get(), path);
      TraceEntry(message);
      return;
    case STATUS_DEF_COUNT_MISMATCH:
      std::snprintf(message, kTemplateCapacity, "====> ERROR: Anzahl DEF Variablen in %s = %d",
                    path, work->defCount);
      TraceEntry(message);
      std::snprintf(message, kTemplateCapacity,
                    "====> ERROR: Anzahl Param Variablen in *.ini Anzp = %d", description->Anzp);
      TraceEntry(message);
      return;
    case STATUS_MASK_NOT_FOUND:
      std::snprintf(message, kTemplateCapacity,
                    "====> ERROR: Maskendefinition %s in %s nicht gefunden", description->Mname,
                    path);
      TraceEntry(message);
      return;
    default:
      // STATUS_TEXT_TOO_LONG has no entry here; the conversion's own record
      // shows the status.
      return;
  }
}

// Returns the status of one call of either variant, with its trace entry.
StatusCode BuildCycleCall(CallVariant variant, const char* dataRoot, char* callLine,
                          const char* callText, const CycleDescription* description) {
  if (callLine == nullptr || callText == nullptr || description == nullptr)
    return STATUS_BAD_ARGUMENT;
  if (dataRoot == nullptr) dataRoot = "";
  CallWork work;
  StatusCode status = RunCycleCall(variant, &work, dataRoot, callLine, callText, description);
  // 8. The trace, then the slots release everything but a cached text.
  if (TraceEnabled != 0) TraceCycleCall(status, &work, callLine, description);
  return status;
}

}  // namespace

StatusCode BuildEmptyCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description) {
  return BuildCycleCall(CallVariant::kEmpty, dataRoot, callLine, callText, description);
}

StatusCode BuildValueCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description) {
  return BuildCycleCall(CallVariant::kValue, dataRoot, callLine, callText, description);
}

}  // namespace torvix
