// The subcommands of the torvix tool.  Each returns the process exit status:
// 0 success, 1 a conversion or check failed, 2 a file could not be read or
// written.
#ifndef TORVIX_TOOLS_COMMANDS_H
#define TORVIX_TOOLS_COMMANDS_H

#include <string>
#include <vector>

#include "session.h"

namespace torvix::tool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitFileError = 2;

struct ConvertOptions {
  std::vector<std::string> lines;  // empty: read lines from standard input
  std::string refFile;             // absolute; used when useRef is set
  bool useRef = false;
  bool wide = false;
  std::string program;  // absolute; converts a whole program when set
  std::string output;   // absolute; standard output when empty
};

int RunConvert(const ConvertOptions& options, TraceSession& trace);
int RunGenref(const std::string& refFile, TraceSession& trace);
int RunCheck(TraceSession& trace);

}  // namespace torvix::tool

#endif
