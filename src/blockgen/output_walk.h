// The walk through the mask-definition file: first the mask definition,
// whose DEF variables are counted, then the OUTPUT block whose template
// lines give the call line.
#ifndef TORVIX_BLOCKGEN_OUTPUT_WALK_H
#define TORVIX_BLOCKGEN_OUTPUT_WALK_H

#include "blockgen/call_work.h"
#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

// The variant of the call text's call: the empty one when its first "(" is
// followed at once by ")", the value one for any other "(".
inline CallVariant CallVariantOf(const char* open) {
  return open[1] == ')' ? CallVariant::kEmpty : CallVariant::kValue;
}

// Returns 0 after writing the mask-file path (kMaskPathCapacity bytes):
// data root\Dir\Dname, or ..\dh\Dir\Dname for an empty data root.  A path
// over 255 characters names no file the library can open, so it ends the
// call with STATUS_MASK_NOT_FOUND, as a missing file does; the path buffer
// then holds its first 255 characters for the trace.
StatusCode BuildMaskPath(char* path, const char* dataRoot, const CycleDescription* description);

// Returns 0 once the call's scratch buffers are had and the call line is
// started from the call text: the steps before the mask-file text.
StatusCode StartCycleCall(CallVariant variant, CallWork* work, char* callLine,
                          const char* callText);

// Returns the status of the call over work->text, the mask-file text: the
// value list's close dropped, the header texts, the walk and the closing
// ')' with the outcome.  It reads no file and holds no table, so a tool
// runs the same steps over the same text with an observer of the walk.
StatusCode FinishCycleCall(CallVariant variant, CallWork* work, char* callLine,
                           const CycleDescription* description);

// Writes the header texts: OUTPUT(Output,Version), or for Version 0
// OUTPUT(Output) and the alternative OUTPUT(Output,0); both compacted.
void BuildHeaderTexts(CallWork* work, const CycleDescription* description);

// Returns 0 after walking work->text: work->defDone, defCount, headerFound
// and templateDone record how far it got; the call line holds what the
// template lines gave.  A failure of a step ends the walk with its status.
StatusCode WalkMaskFile(CallVariant variant, CallWork* work, char* callLine,
                        const CycleDescription* description);

}  // namespace torvix

#endif
