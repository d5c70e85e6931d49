#include "text/acceleration.h"

namespace torvix {

AccelerationFlags AccelerationEnabled = {true, true, true, true, true};

void SetAllAccelerations(bool on) { AccelerationEnabled = AccelerationFlags{on, on, on, on, on}; }

}  // namespace torvix
