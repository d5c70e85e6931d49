#include "text/acceleration.h"

namespace torvix {

namespace {
// Returns the flags with every switch set to on.
AccelerationFlags EverySwitch(bool on) {
  AccelerationFlags flags{};
  for (bool AccelerationFlags::*member : kEverySwitch) flags.*member = on;
  return flags;
}
}  // namespace

AccelerationFlags AccelerationEnabled = EverySwitch(true);

void SetAllAccelerations(bool on) { AccelerationEnabled = EverySwitch(on); }

}  // namespace torvix
