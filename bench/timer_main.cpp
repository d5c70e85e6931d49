// Timing harness of our own for the library as panels load it: it calls
// the exports of the shared library (torvix.dll under wine, libtorvix.so
// on Linux) and times them and their floors in one process with the
// steady clock, then prints the same report as the benchmark suite.
//
// Usage: torvix_timer [--min-time=SECONDS] [--filter=TEXT]
// Each operation runs once unmeasured, then as often as it takes to fill
// the minimum time (at least three times); its figure is the mean of the
// fastest of three such rounds.  --filter keeps the "operation/shape"
// names that contain TEXT.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench_cases.h"

using torvix::bench::Operation;
using torvix::bench::Shape;

namespace {

// Returns the mean time in microseconds of one round of runs filling
// minSeconds, or a negative value when a run failed.
double Round(const Shape& shape, Operation operation, double minSeconds) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  long runs = 0;
  double elapsed = 0;
  do {
    if (!torvix::bench::RunOnce(shape, operation)) return -1;
    ++runs;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < minSeconds || runs < 3);
  return elapsed * 1e6 / static_cast<double>(runs);
}

}  // namespace

int main(int argc, char** argv) {
  double minSeconds = 0.2;
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--min-time=", 11) == 0) {
      minSeconds = std::atof(argv[i] + 11);
    } else if (std::strncmp(argv[i], "--filter=", 9) == 0) {
      filter = argv[i] + 9;
    } else {
      std::fprintf(stderr, "usage: torvix_timer [--min-time=SECONDS] [--filter=TEXT]\n");
      return 2;
    }
  }

  torvix::bench::UseLibrary(torvix::bench::LinkedLibrary());
  std::map<std::string, double> times;
  for (const Shape& shape : torvix::bench::Shapes()) {
    for (Operation operation : torvix::bench::OperationsOf(shape)) {
      std::string name = std::string(torvix::bench::OperationName(operation)) + "/" + shape.name;
      if (name.find(filter) == std::string::npos) continue;
      torvix::bench::PreparePanel(shape);
      if (!torvix::bench::RunOnce(shape, operation)) {
        std::printf("%-30s failed\n", name.c_str());
        continue;
      }
      double best = -1;
      for (int round = 0; round < 3; ++round) {
        double mean = Round(shape, operation, minSeconds);
        if (mean < 0) break;
        best = best < 0 ? mean : std::min(best, mean);
      }
      if (best < 0) {
        std::printf("%-30s failed\n", name.c_str());
        continue;
      }
      times[name] = best;
      std::printf("%-30s %14.1f us\n", name.c_str(), best);
      std::fflush(stdout);
    }
  }
  torvix::bench::PrintReport(times, stdout);
  return 0;
}
