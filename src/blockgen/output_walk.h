// The walk through the mask-definition file: first the mask definition,
// whose DEF variables are counted, then the OUTPUT block whose template
// lines give the call line.
#ifndef TORVIX_BLOCKGEN_OUTPUT_WALK_H
#define TORVIX_BLOCKGEN_OUTPUT_WALK_H

#include "blockgen/call_work.h"
#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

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
