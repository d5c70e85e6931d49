// Benchmarks of the library against the floor set by the files it reads.
//
// For every panel size N the suite measures warm and cold conversions, the
// conversion from the reference file and the reference generation, each next
// to its floor: reading the same files whole and finding their line ends
// once.  At the end it prints each operation's ratio to its floor, the
// scaling ratio of the reference generation and its peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "panel_generator.h"
#include "torvix.h"

namespace fs = std::filesystem;
using torvix::bench::GeneratedPanel;

namespace {

const int kSizes[] = {100, 1000, 10000};

struct Prepared {
  GeneratedPanel panel;
  std::string refFile;
  std::vector<std::string> warmFloorFiles;  // dh.ini and the mask file
  std::string firstMaskFile, lastMaskFile;
};
std::map<int, Prepared> prepared;

// Returns the mask file path of a cycle below the panel root.
std::string MaskFileOf(const GeneratedPanel& panel, const std::string& cycle, int perFile) {
  int index = std::stoi(cycle.substr(3));
  char name[48];
  std::snprintf(name, sizeof name, "data/masks/m%04d.msk", index / perFile);
  return (fs::path(panel.root) / name).string();
}

// Reads a whole file and counts its line ends: the floor of every operation.
size_t ReadAndScan(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::vector<char> text(static_cast<size_t>(length) + 10);
  size_t got = std::fread(text.data(), 1, static_cast<size_t>(length), file);
  std::fclose(file);
  size_t lines = 0;
  const char* p = text.data();
  const char* end = p + got;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
    ++lines;
    ++p;
  }
  return lines;
}

Prepared& Prepare(int n) {
  auto found = prepared.find(n);
  if (found != prepared.end()) return found->second;
  torvix::bench::PanelShape shape;
  shape.cycles = n;
  std::string root = (fs::temp_directory_path() / ("torvix-bench-" + std::to_string(n))).string();
  Prepared p;
  p.panel = torvix::bench::GeneratePanel(root, shape);
  p.refFile = (fs::path(root) / "reference.dat").string();
  fs::current_path(p.panel.runDir);
  GenRefDatForWizard(p.refFile.c_str());
  p.firstMaskFile = MaskFileOf(p.panel, p.panel.firstCycle, shape.masksPerMaskFile);
  p.lastMaskFile = MaskFileOf(p.panel, p.panel.lastCycle, shape.masksPerMaskFile);
  return prepared.emplace(n, p).first->second;
}

// Enters the panel's working folder.
void Enter(const Prepared& p) { fs::current_path(p.panel.runDir); }

std::string CallLine(const std::string& cycle) { return "N10 " + cycle + "(1,2)"; }

void Warm(benchmark::State& state, bool last) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  Enter(p);
  std::string line = CallLine(last ? p.panel.lastCycle : p.panel.firstCycle);
  CleanupAllDllMemory();
  for (auto _ : state) {
    char* result = nullptr;
    int32_t entry = 0, count = 0;
    StatusCode status = SetCycleForWizard(nullptr, line.c_str(), &result, &entry, &count);
    if (status != TORVIX_STATUS_OK) state.SkipWithError("conversion failed");
    MemCycleForWizardFree(&result);
  }
}

void WarmFloor(benchmark::State& state, bool last) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  std::string mask = last ? p.lastMaskFile : p.firstMaskFile;
  std::string dh = (fs::path(p.panel.root) / "user/dh.ini").string();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadAndScan(dh));
    benchmark::DoNotOptimize(ReadAndScan(mask));
  }
}

void Cold(benchmark::State& state) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  Enter(p);
  std::string line = CallLine(p.panel.lastCycle);
  std::vector<TorvixWideChar> wide(line.begin(), line.end());
  wide.push_back(0);
  for (auto _ : state) {
    TorvixBstr result = nullptr;
    int32_t entry = 0, count = 0;
    StatusCode status = VbCycleForWizard(wide.data(), &result, &entry, &count);
    if (status != TORVIX_STATUS_OK) state.SkipWithError("conversion failed");
    SysFreeString(result);
  }
}

void ColdFloor(benchmark::State& state) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& file : p.panel.files)
      if (file.find(".msk") == std::string::npos) benchmark::DoNotOptimize(ReadAndScan(file));
    benchmark::DoNotOptimize(ReadAndScan(p.lastMaskFile));
  }
}

void Reference(benchmark::State& state, bool last) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  Enter(p);
  std::string line = CallLine(last ? p.panel.lastCycle : p.panel.firstCycle);
  for (auto _ : state) {
    char* result = nullptr;
    int32_t entry = 0, count = 0;
    StatusCode status = SetCycleForWizard(p.refFile.c_str(), line.c_str(), &result, &entry, &count);
    if (status != TORVIX_STATUS_OK) state.SkipWithError("conversion failed");
    MemCycleForWizardFree(&result);
  }
}

void ReferenceFloor(benchmark::State& state) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ReadAndScan(p.refFile));
}

void GenRef(benchmark::State& state) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  Enter(p);
  std::string out = (fs::path(p.panel.root) / "bench-reference.dat").string();
  for (auto _ : state) {
    StatusCode status = GenRefDatForWizard(out.c_str());
    if (status != TORVIX_STATUS_OK) state.SkipWithError("generation failed");
  }
}

void GenRefFloor(benchmark::State& state) {
  Prepared& p = Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const std::string& file : p.panel.files) benchmark::DoNotOptimize(ReadAndScan(file));
    benchmark::DoNotOptimize(ReadAndScan(p.refFile));
  }
}

// Collects the mean time of every run for the ratio table.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;  // in the run's time unit (us)
};

// The option that makes the program a measuring child: it runs one
// reference generation (or nothing) in a fresh process and exits.
const char kPeakChildOption[] = "--peak-child";

// Returns the peak resident memory (KiB) of a fresh process of this program
// that enters the panel of size n and runs the reference generation (or,
// with generate false, does nothing).  The child is started anew through
// exec, so that none of this process's memory counts for it.
long PeakMemoryKiB(int n, bool generate) {
  Prepared& p = Prepare(n);
  std::string out = (fs::path(p.panel.root) / "bench-reference.dat").string();
  std::string mode = generate ? "generate" : "idle";
  pid_t child = fork();
  if (child == 0) {
    char* args[] = {const_cast<char*>("torvix_bench"),         const_cast<char*>(kPeakChildOption),
                    const_cast<char*>(p.panel.runDir.c_str()), const_cast<char*>(out.c_str()),
                    const_cast<char*>(mode.c_str()),           nullptr};
    execv("/proc/self/exe", args);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// The measuring child: argv holds the working folder, the output file and
// the mode.  Returns the exit status.
int RunPeakChild(char** argv) {
  fs::current_path(argv[2]);
  if (std::strcmp(argv[4], "generate") != 0) return 0;
  return GenRefDatForWizard(argv[3]) == TORVIX_STATUS_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], kPeakChildOption) == 0) return RunPeakChild(argv);
  for (int n : kSizes) {
    auto reg = [n](const std::string& name, auto fn) {
      benchmark::RegisterBenchmark(name.c_str(), fn)->Arg(n)->Unit(benchmark::kMicrosecond);
    };
    reg("warm_first", [](benchmark::State& s) { Warm(s, false); });
    reg("warm_first_floor", [](benchmark::State& s) { WarmFloor(s, false); });
    reg("warm_last", [](benchmark::State& s) { Warm(s, true); });
    reg("warm_last_floor", [](benchmark::State& s) { WarmFloor(s, true); });
    reg("cold", Cold);
    reg("cold_floor", ColdFloor);
    reg("reference_first", [](benchmark::State& s) { Reference(s, false); });
    reg("reference_last", [](benchmark::State& s) { Reference(s, true); });
    reg("reference_floor", ReferenceFloor);
    reg("genref", GenRef);
    reg("genref_floor", GenRefFloor);
  }
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto t = [&](const std::string& name, int n) {
    auto it = reporter.times.find(name + "/" + std::to_string(n));
    return it == reporter.times.end() ? 0.0 : it->second;
  };
  std::printf("\n%-16s %6s %14s %14s %8s\n", "operation", "N", "time_us", "floor_us", "ratio");
  const char* pairs[][2] = {{"warm_first", "warm_first_floor"},
                            {"warm_last", "warm_last_floor"},
                            {"cold", "cold_floor"},
                            {"reference_first", "reference_floor"},
                            {"reference_last", "reference_floor"},
                            {"genref", "genref_floor"}};
  for (int n : kSizes)
    for (auto& pair : pairs) {
      double time = t(pair[0], n), floor = t(pair[1], n);
      if (time > 0 && floor > 0)
        std::printf("%-16s %6d %14.1f %14.1f %8.2f\n", pair[0], n, time, floor, time / floor);
    }
  auto verdict = [](double value, double limit) { return value <= limit ? "met" : "NOT met"; };
  if (t("genref", 1000) > 0 && t("genref", 10000) > 0) {
    double scaling = t("genref", 10000) / t("genref", 1000);
    std::printf("\ngenref scaling T(10000)/T(1000) = %.2f (target <= 12: %s)\n", scaling,
                verdict(scaling, 12));
  }
  if (t("warm_first", 10000) > 0 && t("warm_last", 10000) > 0) {
    double spread = t("warm_last", 10000) / t("warm_first", 10000);
    std::printf("warm last/first at N=10000 = %.2f (target <= 1.5: %s)\n", spread,
                verdict(spread, 1.5));
  }
  for (const char* which : {"reference_first", "reference_last"})
    for (int n : kSizes)
      if (t(which, n) > 0 && t("reference_floor", n) > 0) {
        double ratio = t(which, n) / t("reference_floor", n);
        std::printf("%s/%d to its floor = %.2f (target <= 3: %s)\n", which, n, ratio,
                    verdict(ratio, 3));
      }
  if (reporter.times.count("genref/10000")) {
    long idle = PeakMemoryKiB(10000, false), peak = PeakMemoryKiB(10000, true);
    long long configuration = prepared[10000].panel.bytes / 1024;
    long long limit = 2 * configuration + 16384;
    std::printf(
        "genref peak memory at N=10000: %ld KiB above an idle process (%ld KiB total);"
        " configuration %lld KiB; target <= 2 x configuration + 16384 = %lld KiB: %s\n",
        peak - idle, peak, configuration, limit,
        idle >= 0 && peak >= 0 && peak - idle <= limit ? "met" : "NOT met");
  }
  benchmark::Shutdown();
  return 0;
}
