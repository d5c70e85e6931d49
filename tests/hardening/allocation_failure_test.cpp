// Every allocation of four runs fails once, in turn: a full conversion, a
// conversion from the reference file, a wide conversion and a reference
// file generation, each with the trace log off and on.  For every k the
// run must end with 837 or with its ordinary outcome (a failed trace
// allocation changes nothing), hand out no result on failure, leave no
// library memory behind once the tables are released, and leave the
// tables so that the next ordinary call gives the ordinary outcome.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hardening_support.h"
#include "text/memory.h"

namespace torvix::testing {
namespace {

// Content of the reference file before a generation run; a failed run must
// leave it as it is.
const char* const kPreviousReference = "iEntry = 4\nOLD()\n\n";

// Far more allocations than any of the runs makes; reaching it means the
// run never completed untouched.
constexpr long kAllocationLimit = 50000;

enum class Run { kFullConversion, kReferenceConversion, kWideConversion, kGeneration };

struct Scenario {
  const char* name;
  Run run;
  bool trace;
};
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class AllocationFailure : public LibraryTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    WritePanel(panel_, StandardPanelFiles());
    if (GetParam().trace) CreateTraceFile(panel_);
  }

  // Runs the scenario's call once.
  Outcome RunOnce() {
    switch (GetParam().run) {
      case Run::kFullConversion:
        return Convert(nullptr, kLine);
      case Run::kReferenceConversion:
        panel_.Write("run/ref.dat", kReferenceFile);
        return Convert(kReferencePath, kLine);
      case Run::kWideConversion:
        return VbCycle(kLine);
      case Run::kGeneration:
        return GenerateReference(panel_, kPreviousReference);
    }
    return Outcome{};
  }

  // The outcome of the call when no allocation fails.
  Outcome Ordinary() const {
    if (GetParam().run == Run::kGeneration) {
      Outcome written;
      written.hasText = true;
      written.text = kReferenceFile;
      return written;
    }
    return Converted(kLineBlock, 5, 5);
  }

  // The outcome a failed call may have: 837, and no result handed out (for
  // the generation: the previous reference file untouched).
  bool IsCleanFailure(const Outcome& got) const {
    if (got.status != STATUS_NO_MEMORY) return false;
    if (GetParam().run == Run::kGeneration) return got.text == kPreviousReference;
    return !got.hasText;
  }

  PanelFixture panel_;
};

TEST_P(AllocationFailure, EveryAllocationFailsCleanly) {
  const Outcome ordinary = Ordinary();
  ASSERT_EQ(RunOnce(), ordinary) << "the run without failures";
  CleanupAllDllMemory();

  // Every k that misbehaves is listed (the first few in full), so that one
  // run shows all the allocations that need attention.
  std::vector<std::string> problems;
  auto note = [&problems](long k, const std::string& what, const Outcome& got) {
    std::ostringstream line;
    line << "allocation " << k << " fails: " << what << " " << got;
    problems.push_back(line.str());
  };
  AllocationFailureDriver failing(kAllocationLimit);
  while (failing.Next()) {
    const long k = failing.k();
    // Every run starts from empty tables, so that the building of the
    // tables is covered as well.
    CleanupAllDllMemory();
    const long before = AllocationFailureSeam::LiveBlocks();

    Outcome got;
    const bool injected = failing.Run([&] { got = RunOnce(); });
    if (!injected) {
      if (!(got == ordinary)) note(k, "the untouched run differs", got);
      break;
    }
    if (!(got == ordinary || IsCleanFailure(got))) note(k, "neither 837 nor ordinary", got);

    // The tables as the failed run left them serve the next call.
    const Outcome next = RunOnce();
    if (!(next == ordinary)) note(k, "the call after it differs", next);
    CleanupAllDllMemory();
    if (AllocationFailureSeam::LiveBlocks() != before) note(k, "library memory left behind", got);
  }
  // The round that ran untouched, or one past the limit when none did.
  const long k = failing.Completed() ? failing.k() : kAllocationLimit + 1;
  EXPECT_GT(k, 1) << "the run made no allocation at all";
  EXPECT_LE(k, kAllocationLimit) << "the run never completed untouched";
  std::ostringstream report;
  for (size_t i = 0; i < problems.size() && i < 12; ++i) report << problems[i] << "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems in " << k - 1 << " allocations:\n"
                                << report.str();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AllocationFailure,
    ::testing::Values(Scenario{"FullConversion", Run::kFullConversion, false},
                      Scenario{"FullConversionTraced", Run::kFullConversion, true},
                      Scenario{"ReferenceConversion", Run::kReferenceConversion, false},
                      Scenario{"ReferenceConversionTraced", Run::kReferenceConversion, true},
                      Scenario{"WideConversion", Run::kWideConversion, false},
                      Scenario{"WideConversionTraced", Run::kWideConversion, true},
                      Scenario{"Generation", Run::kGeneration, false},
                      Scenario{"GenerationTraced", Run::kGeneration, true}),
    [](const ::testing::TestParamInfo<Scenario>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace torvix::testing
