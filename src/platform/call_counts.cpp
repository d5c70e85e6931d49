/*
 * Defines the shared file-call tally and copies it out as plain numbers.
 */
#include "platform/call_counts.h"

#include "platform/platform.h"

namespace torvix::platform {

AtomicCounts callCounts;

CallCounts Counts() {
  auto get = [](const std::atomic<long>& counter) {
    // Each counter loads separately, so the result is no single-moment snapshot.
    return counter.load(std::memory_order_relaxed);
  };
  // The order must follow CallCounts' fields: all are long, so a swap still compiles.
  return CallCounts{get(callCounts.opens),     get(callCounts.lengths),  get(callCounts.reads),
                    get(callCounts.writes),    get(callCounts.flushes),  get(callCounts.closes),
                    get(callCounts.adoptions), get(callCounts.replaces), get(callCounts.removals),
                    get(callCounts.listings),  get(callCounts.stamps)};
}

}  // namespace torvix::platform
