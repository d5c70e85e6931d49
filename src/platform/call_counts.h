// The platform layer's count of its own file calls, which Counts() reads:
// one table for both system layers, kept as atomics since calls may come
// from several threads.  A relaxed increment costs nothing beside a
// system call.
#pragma once

#include <atomic>

namespace torvix::platform {

struct AtomicCounts {
  std::atomic<long> opens{0}, lengths{0}, reads{0}, writes{0}, flushes{0}, closes{0}, adoptions{0},
      replaces{0}, removals{0}, listings{0}, stamps{0};
};
extern AtomicCounts callCounts;

// Counts one call of the kind counter stands for.
inline void Count(std::atomic<long>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

}  // namespace torvix::platform
