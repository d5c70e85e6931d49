// The fixed clock of the comparison runs, so that the trace banners of the
// product and of the reference model agree.  Included by the model's code
// as well, where it names the model's own types.
#ifndef TORVIX_TESTS_MODEL_FIXED_CLOCK_H
#define TORVIX_TESTS_MODEL_FIXED_CLOCK_H

#include "platform/platform.h"

namespace torvix::model {

// Returns Wednesday, 9 April 2004, 07:05:03.
inline platform::LocalTime FixedTraceClock() { return platform::LocalTime{3, 3, 7, 9, 5, 3, 2004}; }

}  // namespace torvix::model

#endif
