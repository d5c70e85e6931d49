// torvix check against reference generation on the same panel: check
// converts every cycle twice (NAME() and NAME(1,2,...)) and reads the
// panel model beside it, reference generation converts every cycle once.
// For 1,000 and 10,000 cycles, on a clean panel and on one whose every
// tenth cycle is faulty (its Anzp does not match its mask), the report
// gives check's time as a multiple of genref's, measured side by side in
// one run (targets: at most 5 clean, 8 with the faulty cycles), and the
// peak memory of each in a process of its own (target: at most 3 times
// genref's).  A further row times check on a description file of empty
// sections at two sizes, to show that its time grows linearly, and the
// last one gives the peak memory of list's reading of 200,000 empty
// sections against genref's (same target).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "panel/findings.h"
#include "panel/panel_model.h"
#include "panel_generator.h"
#include "support/session.h"
#include "torvix.h"

namespace fs = std::filesystem;

namespace {

// check may take at most these multiples of genref's time on one panel
// (clean, and with every tenth cycle faulty), and at most this multiple of
// its peak memory.
constexpr double kTargetRatio = 5.0;
constexpr double kFaultyTargetRatio = 8.0;
constexpr double kMemoryTargetRatio = 3.0;
// The empty sections whose reading by list is measured against genref's.
constexpr int kListedEmptySections = 200000;
// Every this-th cycle of the faulty panel fails.
constexpr int kFaultyEvery = 10;

// Makes every kFaultyEvery-th cycle section of the description file at
// path faulty: its Anzp is one more than its mask declares (status 789).
void MakeFaulty(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::istringstream lines(text.str());
  std::string out;
  int section = -1;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '[') ++section;
    if (section % kFaultyEvery == 0 && line.compare(0, 5, "Anzp=") == 0) {
      line = "Anzp=" + std::to_string(std::atoi(line.c_str() + 5) + 1);
    }
    out += line + "\n";
  }
  std::ofstream(path, std::ios::binary) << out;
}

// The panel of n cycles (faulty: every tenth of them fails), generated once.
const torvix::bench::GeneratedPanel& PanelOf(int cycles, bool faulty = false) {
  static std::map<std::pair<int, bool>, torvix::bench::GeneratedPanel> panels;
  auto found = panels.find({cycles, faulty});
  if (found != panels.end()) return found->second;
  torvix::bench::PanelShape shape;
  shape.cycles = cycles;
  const std::string root = (fs::temp_directory_path() /
                            ("torvix_bench_check_" + std::to_string(cycles) + (faulty ? "f" : "")))
                               .string();
  torvix::bench::GeneratedPanel panel = torvix::bench::GeneratePanel(root, shape);
  if (faulty) {
    for (const std::string& file : panel.files) {
      const std::string name = fs::path(file).filename().string();
      if (name != "wizard.ini" && name != "dh.ini" && fs::path(file).extension() == ".ini")
        MakeFaulty(file);
    }
  }
  return panels.emplace(std::make_pair(cycles, faulty), panel).first->second;
}

// A panel whose one description file holds n empty sections (every cycle
// fails with 2002), written once per size.
std::string EmptySectionsPanel(int sections) {
  const fs::path root =
      fs::temp_directory_path() / ("torvix_bench_check_empty_" + std::to_string(sections));
  if (fs::exists(root / "run")) return (root / "run").string();
  fs::create_directories(root / "user");
  fs::create_directories(root / "run");
  fs::create_directories(root / "dh");
  std::ofstream(root / "user" / "wizard.ini") << "[KOV_CycleWizard]\nINI_1=empty.ini\n";
  std::ofstream file(root / "user" / "empty.ini", std::ios::binary);
  char name[32];
  for (int i = 0; i < sections; ++i) {
    std::snprintf(name, sizeof name, "[E%07d]\n", i);
    file << name;
  }
  return (root / "run").string();
}

// check as the command runs it: the panel model, both conversions of
// every cycle, the findings.
std::size_t RunCheck() {
  torvix::tool::TraceSession trace(false);
  return torvix::tool::CheckPanelModel(trace, nullptr, false).AllFindings().size();
}

// genref: the library writes the reference file of the panel.
void BM_Genref(benchmark::State& state) {
  const torvix::bench::GeneratedPanel& panel =
      PanelOf(static_cast<int>(state.range(0)), state.range(1) != 0);
  fs::current_path(panel.runDir);
  const std::string refFile = (fs::path(panel.root) / "ref.dat").string();
  for (auto _ : state) {
    if (GenRefDatForWizard(refFile.c_str()) != TORVIX_STATUS_OK) state.SkipWithError("genref");
  }
}

// check: the panel model, both conversions of every cycle, the findings.
void BM_Check(benchmark::State& state) {
  const torvix::bench::GeneratedPanel& panel =
      PanelOf(static_cast<int>(state.range(0)), state.range(1) != 0);
  fs::current_path(panel.runDir);
  for (auto _ : state) benchmark::DoNotOptimize(RunCheck());
}

// check on n empty sections: its time per section stays the same as n
// grows tenfold.
void BM_CheckEmptySections(benchmark::State& state) {
  fs::current_path(EmptySectionsPanel(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(RunCheck());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The panel model alone, as show and list read it: check's part beside
// the library's conversions.
void BM_PanelModel(benchmark::State& state) {
  const torvix::bench::GeneratedPanel& panel = PanelOf(static_cast<int>(state.range(0)));
  fs::current_path(panel.runDir);
  for (auto _ : state) benchmark::DoNotOptimize(torvix::tool::ReadPanelModel().cycles.size());
}

// check's conversions alone, on a model read once: NAME() through reference
// generation and NAME(1,2,...) for every cycle through SetCycleForWizard,
// which reads dh.ini and the mask-definition file on each call.
void BM_CheckConversions(benchmark::State& state) {
  const torvix::bench::GeneratedPanel& panel = PanelOf(static_cast<int>(state.range(0)));
  fs::current_path(panel.runDir);
  torvix::tool::PanelModel model = torvix::tool::ReadPanelModel();
  for (auto _ : state) {
    torvix::tool::TraceSession trace(false);
    torvix::tool::ConvertCycles(&model, trace);
  }
}

// The panels genref and check are compared on: 1,000 and 10,000 cycles,
// clean and with every tenth cycle faulty.
void PanelShapes(benchmark::internal::Benchmark* b) {
  for (const int faulty : {0, 1}) {
    for (const int cycles : {1000, 10000}) b->Args({cycles, faulty});
  }
  b->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

BENCHMARK(BM_Genref)->Apply(PanelShapes);
BENCHMARK(BM_Check)->Apply(PanelShapes);
BENCHMARK(BM_CheckEmptySections)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PanelModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CheckConversions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps the fastest time of every run for the ratio report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// The peak resident memory (KB) of this program run once more in a process
// of its own with --measure=WHAT:RUNDIR (genref or check on the panel whose
// working folder RUNDIR is), as that process reports it (its VmHWM, which
// counts only its own image), or -1.
long PeakMemory(const std::string& self, const std::string& what, const std::string& runDir) {
  const std::string command = "'" + self + "' '--measure=" + what + ":" + runDir + "'";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long peak = -1;
  if (std::fscanf(child, "%ld", &peak) != 1) peak = -1;
  return pclose(child) == 0 ? peak : -1;
}

// The process's peak resident memory in KB (VmHWM of /proc/self/status).
long OwnPeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The child's part of PeakMemory: one genref or one check on the panel,
// then its peak memory on standard output.
int Measure(const std::string& argument) {
  // The request reads WHAT:FOLDER (genref, check or list, then the panel's
  // folder; list: the reading of list, one cycle at a time).
  const std::string request = argument.substr(std::string("--measure=").size());
  const std::string what = request.substr(0, request.find(':'));
  fs::current_path(request.substr(what.size() + 1));
  if (what == "genref") {
    const std::string refFile = (fs::current_path().parent_path() / "ref.dat").string();
    if (GenRefDatForWizard(refFile.c_str()) != TORVIX_STATUS_OK) return 1;
  } else if (what == "list") {
    torvix::tool::ReadPanelModelEach([](const torvix::tool::CycleModel&) {});
  } else {
    RunCheck();
  }
  std::printf("%ld\n", OwnPeakMemory());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]).rfind("--measure=", 0) == 0) return Measure(argv[1]);
  const std::string self = fs::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\ncheck / genref on one panel (targets: time at most %.0f clean, %.0f with every %dth "
      "cycle faulty; peak memory at most %.0f)\n",
      kTargetRatio, kFaultyTargetRatio, kFaultyEvery, kMemoryTargetRatio);
  bool met = true;
  for (bool faulty : {false, true}) {
    for (int cycles : {1000, 10000}) {
      const std::string size = std::to_string(cycles) + (faulty ? "/1" : "/0");
      const double genref = reporter.times["BM_Genref/" + size];
      const double check = reporter.times["BM_Check/" + size];
      if (genref <= 0 || check <= 0) continue;
      const double ratio = check / genref;
      const double target = faulty ? kFaultyTargetRatio : kTargetRatio;
      met = met && ratio <= target;
      std::printf("  %6d cycles%s: genref %9.2f ms, check %9.2f ms, ratio %5.2f %s\n", cycles,
                  faulty ? " (10% faulty)" : "             ", genref, check, ratio,
                  ratio <= target ? "met" : "MISSED");
      if (!faulty) {
        std::printf(
            "                              of it: panel model %.2f x genref, conversions %.2f x "
            "genref\n",
            reporter.times["BM_PanelModel/" + std::to_string(cycles)] / genref,
            reporter.times["BM_CheckConversions/" + std::to_string(cycles)] / genref);
      }
      const std::string runDir = PanelOf(cycles, faulty).runDir;
      const long genrefMemory = PeakMemory(self, "genref", runDir);
      const long checkMemory = PeakMemory(self, "check", runDir);
      if (genrefMemory > 0 && checkMemory > 0) {
        const double memory = static_cast<double>(checkMemory) / static_cast<double>(genrefMemory);
        met = met && memory <= kMemoryTargetRatio;
        std::printf(
            "                              peak memory: genref %ld KB, check %ld KB, "
            "ratio %.2f %s\n",
            genrefMemory, checkMemory, memory, memory <= kMemoryTargetRatio ? "met" : "MISSED");
      }
    }
  }
  const double small = reporter.times["BM_CheckEmptySections/1000/iterations:1"];
  const double large = reporter.times["BM_CheckEmptySections/10000/iterations:1"];
  if (small > 0 && large > 0) {
    std::printf("  empty sections: %.3f ms each at 1,000, %.3f ms each at 10,000 (%s)\n",
                small / 1000, large / 10000,
                large / 10000 <= 2 * small / 1000 ? "linear" : "NOT LINEAR");
  }
  // Step: list's reading of a description file of many empty sections
  // against genref's, each in a process of its own (list, show and explain
  // read a panel one cycle at a time or only the cycles they name).
  const std::string empty = EmptySectionsPanel(kListedEmptySections);
  const long genrefEmpty = PeakMemory(self, "genref", empty);
  const long listEmpty = PeakMemory(self, "list", empty);
  if (genrefEmpty > 0 && listEmpty > 0) {
    const double memory = static_cast<double>(listEmpty) / static_cast<double>(genrefEmpty);
    met = met && memory <= kMemoryTargetRatio;
    std::printf("  %d empty sections: peak memory genref %ld KB, list %ld KB, ratio %.2f %s\n",
                kListedEmptySections, genrefEmpty, listEmpty, memory,
                memory <= kMemoryTargetRatio ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return met ? 0 : 1;
}
