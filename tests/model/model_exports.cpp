// The model's calls beyond the five exports, compiled with the model's
// code: what the comparison runs need of its seams.
#include "fixed_clock.h"
#include "platform/platform.h"
#include "text/acceleration.h"
#include "trace/trace.h"

extern "C" {

void ModelFreeWideString(TorvixBstr text) { torvix::platform::FreeWideString(text); }

void ModelFixTraceClock(int fixed) {
  if (fixed != 0)
    torvix::TraceClockSeam::Set(torvix::model::FixedTraceClock);
  else
    torvix::TraceClockSeam::Reset();
}

void ModelSetAllAccelerations(int on) { torvix::SetAllAccelerations(on != 0); }

}  // extern "C"
