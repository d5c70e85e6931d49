// The call line of the two variants: started from the call text, then
// filled (empty variant) or cut and filled (value variant) from each
// template line of the OUTPUT block.
#ifndef TORVIX_BLOCKGEN_CALL_LINE_H
#define TORVIX_BLOCKGEN_CALL_LINE_H

#include "blockgen/call_work.h"
#include "text/status_codes.h"

namespace torvix {

// Returns true when more was appended to the call line; false, with the
// call line unchanged, when the result would exceed 511 characters.  A call
// line is never cut to make room.
bool AppendToCallLine(char* callLine, const char* more);

// Returns the end of the template piece that starts at piece (a template's
// parameter text or a position behind one of its commas): its comma, or,
// for the last piece (*last set), its first ')' or the end of the text.
const char* TemplatePieceEnd(const char* piece, bool* last);

// Returns true when the piece [begin, end) holds three or more double
// quotes, which makes it a string parameter.
bool IsStringPiece(const char* begin, const char* end);

// Returns 0 after starting the call line from the call text: up to and
// including its first '(' for the empty variant (which needs "()"), the
// whole text for the value variant, whose k is counted here.
StatusCode StartCallLine(CallVariant variant, CallWork* work, char* callLine, const char* callText);

// For the value variant, drops the closing parenthesis of the input's
// value list and what follows it.
void DropValueListClose(CallVariant variant, char* callLine);

// Returns 0 after merging the parameters of one template line into the
// call line; *finished tells whether the call line is complete (the value
// variant, when it added no empty values) or a further template line of
// the block is merged as well.
StatusCode MergeTemplateLine(CallVariant variant, CallWork* work, char* callLine,
                             const char* parameters, bool* finished);

}  // namespace torvix

#endif
