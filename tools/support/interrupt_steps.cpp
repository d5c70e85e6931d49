// The table of steps held for an interrupt.
#include "support/interrupt_steps.h"

#include <algorithm>
#include <string>

namespace torvix::tool {
namespace {

constexpr int kInterruptSlots = 4;
InterruptStep InterruptSteps[kInterruptSlots];
bool HandlerInstalled = false;

using NativeText = std::filesystem::path::string_type;

// Copies text into buffer; false when it does not fit whole.
bool CopyPath(const NativeText& text,
              std::filesystem::path::value_type (&buffer)[kStepPathCapacity]) {
  if (text.empty() || text.size() >= kStepPathCapacity) return false;
  std::copy(text.c_str(), text.c_str() + text.size() + 1, buffer);
  return true;
}

int HoldStep(bool move, const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int slot = 0; slot < kInterruptSlots; ++slot) {
    InterruptStep& step = InterruptSteps[slot];
    if (step.held) continue;
    if ((move && !CopyPath(from.native(), step.from)) || !CopyPath(to.native(), step.to)) return -1;
    step.move = move;
    if (!HandlerInstalled) {
      HandlerInstalled = true;
      InstallInterruptHandler();
    }
    step.held = 1;
    return slot;
  }
  return -1;
}

}  // namespace

int HoldMoveOnInterrupt(const std::filesystem::path& from, const std::filesystem::path& to) {
  return HoldStep(true, from, to);
}

int HoldRemoveOnInterrupt(const std::filesystem::path& file) { return HoldStep(false, {}, file); }

void WithdrawInterruptStep(int handle) {
  if (handle >= 0 && handle < kInterruptSlots) InterruptSteps[handle].held = 0;
}

void TakeHeldInterruptSteps() {
  for (int slot = kInterruptSlots - 1; slot >= 0; --slot) {
    InterruptStep& step = InterruptSteps[slot];
    if (step.held.exchange(0) != 0) TakeInterruptStep(step);
  }
}

}  // namespace torvix::tool
