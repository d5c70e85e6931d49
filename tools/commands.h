// The subcommands of the torvix tool.  Each returns the process exit status:
// 0 success, 1 a conversion or check failed, 2 a usage or setup error (a
// file that cannot be read or written, no configuration to check).
#ifndef TORVIX_TOOLS_COMMANDS_H
#define TORVIX_TOOLS_COMMANDS_H

#include <string>
#include <vector>

#include "session.h"

namespace torvix::tool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct ConvertOptions {
  std::vector<std::string> lines;  // empty or "-": read lines from standard input
  std::string refFile;             // absolute; used when useRef is set
  bool useRef = false;
  bool wide = false;
  std::string program;   // absolute, or "-"; converts a whole program when set
  std::string output;    // absolute; standard output when empty
  bool verbose = false;  // also print iEntry and lineCount of every block
  bool quiet = false;    // print the blocks only
  bool strict = false;   // --file: a failed cycle call makes the exit status 1
  bool traceOn = false;  // the library's trace is on (it retries from the configuration)
};

struct CheckOptions {
  bool strict = false;  // any warning makes the exit status 1
  bool json = false;    // JSON instead of the table
};

int RunConvert(const ConvertOptions& options, TraceSession& trace);
int RunGenref(const std::string& refFile, bool strict, TraceSession& trace);
int RunCheck(const CheckOptions& options, TraceSession& trace);

}  // namespace torvix::tool

#endif
