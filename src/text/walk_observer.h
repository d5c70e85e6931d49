// What a reading walk decides about the lines of the text it reads, told
// to an observer as it goes: the line (or the piece of it) by its place in
// the text and what the walk took it for.  A walk hands each line that
// decides something to the observer's function with its context pointer,
// as an INI parser hands each line to its handler.  The observer is set for
// a stretch of walks by WalkObserverScope and put back on every way out;
// the library itself never sets one, and without one a walk only tests a
// pointer where it would report.
#ifndef TORVIX_TEXT_WALK_OBSERVER_H
#define TORVIX_TEXT_WALK_OBSERVER_H

#include <cstddef>

namespace torvix {

// What the walk took a line (or a piece of one) for.
enum class WalkStep {
  // The mask walk over a mask-definition file.
  kMaskMarker,   // the line with the mask marker whose DEF lines are counted
  kDefLine,      // a DEF line, or a line continuing one, that is counted
  kDeclaration,  // one declaration of that line (a piece of it); counts: it counts for Version
  kDefEnd,       // the line that ends the DEF lines (used up by the count)
  // The walk searches past the blocks that hold no call name: of those only
  // the first header line it meets is told; every block it scans is told
  // whole (its header, template and END_OUTPUT lines).
  kHeader,    // an OUTPUT header line that opens a block
  kTemplate,  // a template line of the block; taken: its template text
  kBlockEnd,  // the END_OUTPUT line that ends a block
  // The INI reader's lookup of one key (ReadIniValue, ReadIniValues).
  kFileText,       // the text read from the file named, its start (no line); also told by the
                   // list reading of a wizard.ini and by the library's cycle call (the mask file)
  kSectionHeader,  // the header line of the section looked up
  kKeyLine,        // the key line that decides; taken: its value, null when unusable
  // The reading of a section's content lines (ReadIniSectionBody), after
  // its kSectionHeader.
  kBodyLine,    // a content line taken into the body; taken: the line as the body holds it
  kSectionEnd,  // the header line that ends the body (none when the text ends it)
  // The list of description files that a wizard.ini names (ReadWizardNames):
  // its text (kFileText), the list section's kSectionHeader and kBodyLine
  // reports, then one of these for every body line, in the same order (the
  // n-th one belongs to the n-th kBodyLine).
  kListEntry,  // at: the line in the body the reading holds; taken: the file name it lists, or null
  // The search for a cycle's description through the copies of one listed
  // description file, in search order (FindCycleDescription,
  // FindDescriptionInCopies).
  kDescriptionCopy,  // a copy whose description is read, before the lines that reading decides
                     // on; at: its text (length 0: not counted); taken: its path; name: the cycle
                     // name
  // The line analysis of a program line (the line handed in).
  kValueText,  // the argument text the call text takes, up to its ";" or the line end
  // The collection of the cycle sections' names for the reference file.
  kSectionName,  // a section header taken as a cycle; taken: its name as collected
};

// One line (or piece) that a walk decided on.
struct WalkReport {
  WalkStep step;
  const char* at;               // its first byte in the text walked
  size_t length;                // its bytes there, the line end not counted (the whole line, also
                                // where the walk keeps only the first bytes of a long line)
  const char* taken = nullptr;  // what the walk made of it, when it is a text of its own
  const char* name = nullptr;   // an INI line: the section or key looked up that it decides
  bool counts = false;          // a declaration: it counts for the description's Version
  // A declaration: where its version parenthesis "(" and ")" and its "="
  // stand, counted from at; length when there is none.
  size_t open = 0, close = 0, equals = 0;
};

using WalkObserverFunction = void (*)(void* context, const WalkReport& report);

// The observer of the walks that run now; function null: none.
struct WalkObserver {
  WalkObserverFunction function = nullptr;
  void* context = nullptr;
};
extern WalkObserver CurrentWalkObserver;

// True when a walk has an observer to tell.
inline bool Observing() { return CurrentWalkObserver.function != nullptr; }

// Tells the observer (there is one) about the line that starts at line: its
// length runs to the line end.
void ReportWalkLine(WalkStep step, const char* line, const char* taken = nullptr,
                    const char* name = nullptr);
// Tells the observer (there is one) about report.
inline void ReportWalk(const WalkReport& report) {
  CurrentWalkObserver.function(CurrentWalkObserver.context, report);
}

// Sets function and context as the observer while the scope lives; the
// observer before it is put back on every way out.
class WalkObserverScope {
 public:
  WalkObserverScope(WalkObserverFunction function, void* context) : saved_(CurrentWalkObserver) {
    CurrentWalkObserver.function = function;
    CurrentWalkObserver.context = context;
  }
  ~WalkObserverScope() { CurrentWalkObserver = saved_; }
  WalkObserverScope(const WalkObserverScope&) = delete;
  WalkObserverScope& operator=(const WalkObserverScope&) = delete;

 private:
  WalkObserver saved_;
};

}  // namespace torvix

#endif
