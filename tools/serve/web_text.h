// Text between the browser and the library, and the JSON of the API: the
// tool's one conversion of library text to UTF-8 and its JSON helpers.
#ifndef TORVIX_TOOLS_SERVE_WEB_TEXT_H
#define TORVIX_TOOLS_SERVE_WEB_TEXT_H

#include "support/json_text.h"
#include "support/library_text.h"

#endif
