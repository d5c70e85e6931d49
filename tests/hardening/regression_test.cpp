// Inputs found by the fuzz targets, kept with the input that found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hardening_support.h"

namespace torvix::testing {
namespace {

class Regression : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    WritePanel(panel_, StandardPanelFiles());
    panel_.Write("run/ref.dat", kReferenceFile);
  }
  PanelFixture panel_;
};

// Returns true when the outcome is a failure without text, or a block whose
// line count is the number of its lines (each ended by one "\n").
bool WellFormed(const Outcome& got) {
  if (got.status != STATUS_OK) return !got.hasText;
  long lines = std::count(got.text.begin(), got.text.end(), '\n');
  return got.hasText && !got.text.empty() && got.text.back() == '\n' && lines == got.lineCount;
}

// fuzz_cycle_input: a line break inside the text before "(" went into the
// merged call line of the reference path, so the block had one line more
// than its line count.  The found input was
// "N20MC\r\n<\xDEOutp...LLL CYC12(1)<<<...".
TEST_F(Regression, LineBreakInNamePartKeepsTheBlockWellFormed) {
  for (const std::string line : {"A\nCYC12(1)", "N20MC\r\nX CYC12(1)", "A\rCYC12(1)"}) {
    SCOPED_TRACE(line);
    Outcome full = Convert(nullptr, line);
    EXPECT_TRUE(WellFormed(full)) << full;
    Outcome fromReference = Convert(kReferencePath, line);
    EXPECT_TRUE(WellFormed(fromReference)) << fromReference;
  }
}

}  // namespace
}  // namespace torvix::testing
