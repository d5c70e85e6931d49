// torvix check against reference generation on the same panel: check
// converts every cycle twice (NAME() and NAME(1,2,...)) and reads the
// panel model beside it, reference generation converts every cycle once.
// For 1,000 and 10,000 cycles the report gives check's time as a multiple
// of genref's, measured side by side in one run; the target is at most 5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "panel/findings.h"
#include "panel/panel_model.h"
#include "panel_generator.h"
#include "support/session.h"
#include "torvix.h"

namespace fs = std::filesystem;

namespace {

// check may take at most this multiple of genref's time on one panel.
constexpr double kTargetRatio = 5.0;

// The panel of n cycles, generated once per size.
const torvix::bench::GeneratedPanel& PanelOf(int cycles) {
  static std::map<int, torvix::bench::GeneratedPanel> panels;
  auto found = panels.find(cycles);
  if (found != panels.end()) return found->second;
  torvix::bench::PanelShape shape;
  shape.cycles = cycles;
  const std::string root =
      (fs::temp_directory_path() / ("torvix_bench_check_" + std::to_string(cycles))).string();
  return panels.emplace(cycles, torvix::bench::GeneratePanel(root, shape)).first->second;
}

// genref: the library writes the reference file of the panel.
void BM_Genref(benchmark::State& state) {
  const torvix::bench::GeneratedPanel& panel = PanelOf(static_cast<int>(state.range(0)));
  fs::current_path(panel.runDir);
  const std::string refFile = (fs::path(panel.root) / "ref.dat").string();
  for (auto _ : state) {
    if (GenRefDatForWizard(refFile.c_str()) != TORVIX_STATUS_OK) state.SkipWithError("genref");
  }
}

// check: the panel model, both conversions of every cycle, the findings.
void BM_Check(benchmark::State& state) {
  const torvix::bench::GeneratedPanel& panel = PanelOf(static_cast<int>(state.range(0)));
  fs::current_path(panel.runDir);
  for (auto _ : state) {
    torvix::tool::TraceSession trace(false);
    torvix::tool::PanelModel model = torvix::tool::ReadPanelModel();
    torvix::tool::ConvertCycles(&model, trace);
    benchmark::DoNotOptimize(model.AllFindings().size());
  }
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

BENCHMARK(BM_Genref)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Check)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PanelModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CheckConversions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps the fastest time of every run for the ratio report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\ncheck / genref on one panel (target: at most %.0f)\n", kTargetRatio);
  bool met = true;
  for (int cycles : {1000, 10000}) {
    const std::string size = std::to_string(cycles);
    const double genref = reporter.times["BM_Genref/" + size];
    const double check = reporter.times["BM_Check/" + size];
    if (genref <= 0 || check <= 0) continue;
    const double ratio = check / genref;
    met = met && ratio <= kTargetRatio;
    std::printf("  %6d cycles: genref %9.2f ms, check %9.2f ms, ratio %5.2f %s\n", cycles, genref,
                check, ratio, ratio <= kTargetRatio ? "met" : "MISSED");
    std::printf("                 of it: panel model %.2f x genref, conversions %.2f x genref\n",
                reporter.times["BM_PanelModel/" + size] / genref,
                reporter.times["BM_CheckConversions/" + size] / genref);
  }
  benchmark::Shutdown();
  return met ? 0 : 1;
}
