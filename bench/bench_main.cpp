// Benchmarks of the library against the floor set by the files it reads.
//
// For every panel shape the suite measures warm and cold conversions, the
// conversion from the reference file and the reference generation, each
// next to its floor (bench_cases.h).  At the end it prints each operation's
// ratio to its floor with the verdict of every target, and the peak memory
// of a generation.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "torvix.h"

namespace fs = std::filesystem;
using torvix::bench::Operation;
using torvix::bench::Shape;

namespace {

// Collects the mean time of every run for the report; with
// --benchmark_repetitions the fastest repetition (as the timing harness
// takes the fastest round), the aggregates left aside.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      double time = run.GetAdjustedRealTime();
      auto held = times.find(name);
      if (held == times.end() || time < held->second) times[name] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;  // in the run's time unit (us)
};

// The option that makes the program a measuring child: it runs one
// reference generation (or nothing) in a fresh process, writes its peak
// resident memory to a file and exits.
const char kPeakChildOption[] = "--peak-child";

// Returns the peak resident memory (KiB) of this process image (VmHWM,
// which a new program image starts afresh), or -1.
long OwnPeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Returns the peak resident memory (KiB) of a fresh process of this program
// that enters the panel's working folder and runs the reference generation
// (or, with generate false, does nothing).  The child is started anew
// through exec and measures itself, so that none of this process's memory
// counts for it.
long PeakMemoryKiB(const Shape& shape, bool generate) {
  std::string folder = torvix::bench::WorkingFolder(shape);
  std::string out = torvix::bench::ScratchReferenceFile(shape);
  std::string peakFile = out + ".peak";
  std::string mode = generate ? "generate" : "idle";
  pid_t child = fork();
  if (child == 0) {
    char* args[] = {const_cast<char*>("torvix_bench"),
                    const_cast<char*>(kPeakChildOption),
                    const_cast<char*>(folder.c_str()),
                    const_cast<char*>(out.c_str()),
                    const_cast<char*>(mode.c_str()),
                    const_cast<char*>(peakFile.c_str()),
                    nullptr};
    execv("/proc/self/exe", args);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  std::ifstream in(peakFile);
  long peak = -1;
  in >> peak;
  return peak;
}

// The measuring child: argv holds the working folder, the output file, the
// mode and the file for its peak.  Returns the exit status.
int RunPeakChild(char** argv) {
  fs::current_path(argv[2]);
  if (std::strcmp(argv[4], "generate") == 0 && GenRefDatForWizard(argv[3]) != TORVIX_STATUS_OK)
    return 1;
  std::ofstream out(argv[5]);
  out << OwnPeakKiB() << "\n";
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], kPeakChildOption) == 0) return RunPeakChild(argv);

  torvix::bench::UseLibrary(torvix::bench::LinkedLibrary());
  for (const Shape& shape : torvix::bench::Shapes()) {
    for (Operation operation : torvix::bench::OperationsOf(shape)) {
      std::string name = std::string(torvix::bench::OperationName(operation)) + "/" + shape.name;
      benchmark::RegisterBenchmark(name.c_str(), [&shape, operation](benchmark::State& state) {
        // Prepared, and run once unmeasured: the warm conversions find
        // their tables built.
        torvix::bench::PreparePanel(shape);
        torvix::bench::RunOnce(shape, operation);
        for (auto _ : state)
          if (!torvix::bench::RunOnce(shape, operation))
            state.SkipWithError("the library call failed");
      })->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  torvix::bench::PrintReport(reporter.times, stdout);

  // The peak memory of a generation at N = 10,000 (3 files).
  for (const Shape& shape : torvix::bench::Shapes()) {
    if (std::strcmp(shape.name, "n10000") != 0 || reporter.times.count("genref/n10000") == 0)
      continue;
    long idle = PeakMemoryKiB(shape, false), peak = PeakMemoryKiB(shape, true);
    long long configuration = torvix::bench::ConfigurationBytes(shape) / 1024;
    long long limit = 2 * configuration + 16384;
    std::printf(
        "  genref peak memory at n10000: %ld KiB above an idle process (%ld KiB total);"
        " configuration %lld KiB; target <= 2 x configuration + 16384 = %lld KiB: %s\n",
        peak - idle, peak, configuration, limit,
        idle >= 0 && peak >= 0 && peak - idle <= limit ? "met" : "NOT met");
  }
  benchmark::Shutdown();
  return 0;
}
