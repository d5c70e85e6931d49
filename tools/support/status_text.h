// Names, one-line meanings and likely fixes of the library's status codes,
// as the command-line tool prints them.
#ifndef TORVIX_TOOLS_STATUS_TEXT_H
#define TORVIX_TOOLS_STATUS_TEXT_H

#include <string>

#include "torvix.h"

namespace torvix::tool {

struct StatusText {
  StatusCode code;
  const char* name;     // the constant of torvix.h, e.g. "STATUS_NOT_FOUND"
  const char* meaning;  // one line: what went wrong
  const char* fix;      // one line: what to change
};

// The entry of code; an entry named "UNKNOWN_STATUS" for a code that
// torvix.h does not define.
const StatusText& DescribeStatus(StatusCode code);

// "2001 TORVIX_STATUS_NOT_FOUND: <meaning>" followed by a line "  fix: <fix>".
std::string StatusReport(StatusCode code);

}  // namespace torvix::tool

#endif
