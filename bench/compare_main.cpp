// Times the library of the current sources against that of a baseline
// commit in one process: both builds are loaded at run time under their
// own file names, each operation runs on both in alternating order, round
// after round, and the report gives each operation's median ratio
// new/old with its verdict (more than 10 % slower is not met), then the
// current build's own targets against the floors measured in the same run.
//
// Usage: torvix_compare --new=LIBRARY --old=LIBRARY [--shapes=A,B,...]
//                       [--rounds=N] [--sample-time=SECONDS] [--filter=TEXT]
// A sample runs the operation as often as it takes to fill the sample time
// (at least once) and gives the mean; a round takes one sample of each
// build, the order turned round every round, and its ratio new/old.  The
// floors are sampled once per round.  --filter keeps the "operation/shape"
// names that contain TEXT.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "library_loader.h"

using torvix::bench::Library;
using torvix::bench::Operation;
using torvix::bench::Shape;

namespace {

// The slowdown against the baseline that a run tolerates.
constexpr double kTolerance = 1.10;

// The shapes measured unless --shapes names others: every operation on
// the plain shapes and the mask-file layouts at 10,000 cycles.  files10000
// and wizard40000 (a cold conversion there takes seconds under wine) are
// left to --shapes.
const char kDefaultShapes[] = "n100,n1000,n10000,files1000,masksfirst10000,blocksfirst10000";

bool IsFloor(Operation operation) {
  switch (operation) {
    case Operation::kWarmFirstFloor:
    case Operation::kWarmLastFloor:
    case Operation::kWarmCallFloor:
    case Operation::kColdFloor:
    case Operation::kReferenceFloor:
    case Operation::kGenRefFloor:
    case Operation::kWizardFloor:
      return true;
    default:
      return false;
  }
}

// Returns the mean time in microseconds of the runs of one sample, or a
// negative value when a run failed.
double Sample(const Shape& shape, Operation operation, const Library& library,
              double sampleSeconds) {
  using Clock = std::chrono::steady_clock;
  torvix::bench::UseLibrary(library);
  Clock::time_point start = Clock::now();
  long runs = 0;
  double elapsed = 0;
  do {
    if (!torvix::bench::RunOnce(shape, operation)) return -1;
    ++runs;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < sampleSeconds);
  return elapsed * 1e6 / static_cast<double>(runs);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) items.push_back(item);
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  std::string newPath, oldPath, filter, shapes = kDefaultShapes;
  int rounds = 9;
  double sampleSeconds = 0.03;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // Returns the value of argument when it is option=VALUE, else null.
    auto value = [argument](const char* option) -> const char* {
      size_t length = std::strlen(option);
      return std::strncmp(argument, option, length) == 0 ? argument + length : nullptr;
    };
    if (value("--new=")) {
      newPath = value("--new=");
    } else if (value("--old=")) {
      oldPath = value("--old=");
    } else if (value("--shapes=")) {
      shapes = value("--shapes=");
    } else if (value("--rounds=")) {
      rounds = std::max(1, std::atoi(value("--rounds=")));
    } else if (value("--sample-time=")) {
      sampleSeconds = std::atof(value("--sample-time="));
    } else if (value("--filter=")) {
      filter = value("--filter=");
    } else {
      newPath.clear();
      break;
    }
  }
  if (newPath.empty() || oldPath.empty()) {
    std::fprintf(stderr,
                 "usage: torvix_compare --new=LIBRARY --old=LIBRARY [--shapes=A,B,...]"
                 " [--rounds=N] [--sample-time=SECONDS] [--filter=TEXT]\n");
    return 2;
  }

  Library current{}, baseline{};
  std::string error;
  if (!torvix::bench::LoadLibraryFile(newPath, current, error) ||
      !torvix::bench::LoadLibraryFile(oldPath, baseline, error)) {
    std::fprintf(stderr, "torvix_compare: %s\n", error.c_str());
    return 2;
  }

  std::vector<std::string> wanted = Split(shapes);
  std::map<std::string, double> times;  // the current build's and the floors' medians
  int slower = 0, failed = 0, compared = 0;
  std::printf("%-30s %12s %12s %9s  %s\n", "operation/shape", "new_us", "old_us", "new/old",
              "verdict (<= 1.10)");
  for (const Shape& shape : torvix::bench::Shapes()) {
    if (std::find(wanted.begin(), wanted.end(), shape.name) == wanted.end()) continue;
    torvix::bench::UseLibrary(current);
    torvix::bench::PreparePanel(shape);
    for (Operation operation : torvix::bench::OperationsOf(shape)) {
      std::string name = std::string(torvix::bench::OperationName(operation)) + "/" + shape.name;
      if (name.find(filter) == std::string::npos) continue;
      bool floor = IsFloor(operation);
      // One unmeasured sample of each build: the warm conversions find
      // their tables built, and the system (under wine its server) has
      // settled after the panel's preparation.
      bool ran = Sample(shape, operation, current, sampleSeconds) >= 0;
      bool ranOld = floor || Sample(shape, operation, baseline, sampleSeconds) >= 0;
      if (!ran || !ranOld) {
        std::printf("%-30s failed (%s)\n", name.c_str(), !ran ? "current build" : "baseline build");
        ++failed;
        continue;
      }
      std::vector<double> newTimes, oldTimes, ratios;
      for (int round = 0; round < rounds && ran; ++round) {
        double first = Sample(shape, operation, round % 2 == 0 ? current : baseline, sampleSeconds);
        double second =
            floor ? first
                  : Sample(shape, operation, round % 2 == 0 ? baseline : current, sampleSeconds);
        double fresh = round % 2 == 0 ? first : second, old = round % 2 == 0 ? second : first;
        ran = fresh > 0 && old > 0;
        newTimes.push_back(fresh);
        oldTimes.push_back(old);
        ratios.push_back(fresh / old);
      }
      if (!ran) {
        std::printf("%-30s failed\n", name.c_str());
        ++failed;
        continue;
      }
      times[name] = Median(newTimes);
      if (floor) {
        std::printf("%-30s %12.1f %12s %9s  (floor)\n", name.c_str(), times[name], "", "");
      } else {
        double ratio = Median(ratios);
        bool met = ratio <= kTolerance;
        ++compared;
        if (!met) ++slower;
        std::printf("%-30s %12.1f %12.1f %9.3f  %s\n", name.c_str(), times[name], Median(oldTimes),
                    ratio, met ? "met" : "NOT met");
      }
      std::fflush(stdout);
    }
  }
  torvix::bench::UseLibrary(current);
  std::printf(
      "\nagainst the baseline: %d operations compared, %d more than 10%% slower, %d failed:"
      " %s\n",
      compared, slower, failed, slower == 0 && failed == 0 ? "met" : "NOT met");
  std::printf("\nthe current build against the floors (medians of this run):");
  torvix::bench::PrintReport(times, stdout);
  return failed == 0 ? 0 : 1;
}
