// The trace file's path below a data root: a rule of its own, holding no
// state of the trace, so that the tool names the file the library writes.
#include "text/text_ops.h"
#include "trace/trace.h"

namespace torvix {

namespace {
const char kTracePathTail[] = "\\clip.clp\\ums_err.com";
}  // namespace

bool BuildTracePath(const char* dataRoot, char* path) {
  path[0] = '\0';
  const char* base = dataRoot != nullptr && dataRoot[0] != '\0' ? dataRoot : kDefaultDataRoot;
  // A data root too long for the path buffer names no trace file: a cut
  // path would name some other file, so nothing is traced.
  if (TextLength(base) + TextLength(kTracePathTail) >= kTracePathCapacity) return false;
  CopyText(path, base);
  AppendText(path, kTracePathTail);
  return true;
}

}  // namespace torvix
