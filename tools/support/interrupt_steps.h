// Steps that put the panel back as it was when an interrupt (Ctrl-C, a
// termination request, a closed terminal) ends the program before the code
// that would take them has run.  On an interrupt the steps still held are
// taken newest first, then the program ends as the interrupt would have
// ended it.  A step is withdrawn, by the handle it was held under, once the
// ordinary path has taken it itself.  The table of held steps is shared;
// the handler and the file operations are the platform's
// (tool_platform_posix.cpp, tool_platform_win32.cpp).
#ifndef TORVIX_TOOLS_INTERRUPT_STEPS_H
#define TORVIX_TOOLS_INTERRUPT_STEPS_H

#include <atomic>
#include <cstddef>
#include <filesystem>

namespace torvix::tool {

// Handles are 0 and up; -1 says the step could not be held (every slot
// taken, or a path too long for one).
//   HoldMoveOnInterrupt: move the file from `from` back to `to`, replacing
//   what stands at `to`.
//   HoldRemoveOnInterrupt: remove file while it is a regular file.
int HoldMoveOnInterrupt(const std::filesystem::path& from, const std::filesystem::path& to);
int HoldRemoveOnInterrupt(const std::filesystem::path& file);
void WithdrawInterruptStep(int handle);

// Room for one path of a held step, its terminator included (Linux's own
// limit for a path).
constexpr std::size_t kStepPathCapacity = 4096;

// One step held for an interrupt.  The paths sit in fixed buffers in the
// system's own characters, since a handler may use nothing that allocates.
struct InterruptStep {
  std::atomic<int> held;
  bool move;  // true: move from -> to; false: remove to
  std::filesystem::path::value_type from[kStepPathCapacity];
  std::filesystem::path::value_type to[kStepPathCapacity];
};
static_assert(std::atomic<int>::is_always_lock_free, "a handler reads the held flags");

// Takes every held step, newest first (for the platform's handler).
void TakeHeldInterruptSteps();

// The platform's part: installs its handler (called once, at the first
// step held), and takes one step.
void InstallInterruptHandler();
void TakeInterruptStep(const InterruptStep& step);

}  // namespace torvix::tool

#endif
