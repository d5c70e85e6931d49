// The observer of the reading walks (none unless a scope sets one).
#include "text/walk_observer.h"

#include <cstring>

namespace torvix {

WalkObserver CurrentWalkObserver;

void ReportWalkLine(WalkStep step, const char* line, const char* taken, const char* name) {
  WalkReport report{step, line, std::strcspn(line, "\r\n"), taken, name};
  ReportWalk(report);
}

}  // namespace torvix
