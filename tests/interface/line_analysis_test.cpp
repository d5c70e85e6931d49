// Analysis of the input line: call text, cycle name and the statuses that
// end a conversion before a path is chosen.
#include <gtest/gtest.h>

#include <string>

#include "interface/convert_driver.h"
#include "support/test_support.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::LibraryTest;

// Marks a row whose texts another test checks.
const char kUnchecked[] = "?";

// One row of kCases: a line and what AnalyseCycleLine must make of it. The line and both expected
// texts are std::string so that rows can build them from long runs of one character; name serves
// only to label a failure.
struct AnalysisCase {
  const char* name;
  std::string line;
  StatusCode status;
  std::string cycleName;  // checked when status is 0, unless it is kUnchecked
  // Compared only together with cycleName: kUnchecked in cycleName skips both texts, while
  // kUnchecked here alone would be compared literally.
  std::string callText;
};

// The length rows sit on both sides of each limit. "CYC12(" is 6 bytes, so with 504 digits and ")"
// a line has 511 bytes and passes, and with 505 it has 512 and is refused. Without the ")" 505
// digits make a line of 511 bytes, which is short enough itself, but the added close would bring
// the call text to 512.
const AnalysisCase kCases[] = {
    // The examples of the driver's table.
    {"plain call", "N10 CYC12(10,0,2,-5)", 0, "CYC12", "N10 CYC12(10,0,2,-5)"},
    {"lower case, blanks and comment dropped", "N10 cyc12( 1, 2 ) ;depth", 0, "CYC12",
     "N10 CYC12(1,2)"},
    {"MCALL word kept", "N20 MCALL CYC12(1,2)", 0, "MCALL CYC12", "N20 MCALL CYC12(1,2)"},
    {"MCALL glued to block number", "N20MCALL CYC12(1)", 0, "MCALL CYC12", "N20MCALL CYC12(1)"},
    {"other words before the name dropped", "N10 X5 CYC12(1)", 0, "CYC12", "N10 X5 CYC12(1)"},
    {"block skip and block number", "/N30CYC12(1)", 0, "CYC12", "/N30CYC12(1)"},
    {"colon block number", ":40 CYC12()", 0, "CYC12", ":40 CYC12()"},
    {"open parenthesis alone closed", "CYC12(", 0, "CYC12", "CYC12()"},
    {"missing close added", "CYC12(1,2", 0, "CYC12", "CYC12(1,2)"},
    {"no parenthesis", "N10 CYC12", STATUS_NO_CYCLE_IN_INPUT, "", ""},
    {"comment line", "; CYC12(1)", STATUS_NO_CYCLE_IN_INPUT, "", ""},
    // Further edge cases.
    {"blanks only", "     ", STATUS_NO_CYCLE_IN_INPUT, "", ""},
    {"comment after leading blanks", "  ;N10 CYC12(1)", STATUS_NO_CYCLE_IN_INPUT, "", ""},
    {"tabs and blank runs behave as one blank", "N10   X5 \t CYC12(1)", 0, "CYC12",
     "N10   X5 \t CYC12(1)"},
    {"tab before MCALL word", "N20\tmcall\t\tcyc12(1)", 0, "MCALL CYC12", "N20\tMCALL\t\tCYC12(1)"},
    {"MCALL alone before the name", "mCaLl cyc12(1)", 0, "MCALL CYC12", "MCALL CYC12(1)"},
    {"leading N of the name removed", "NUT3(1)", 0, "UT3", "NUT3(1)"},
    {"N without digits before a word", "N CYC12(1)", 0, "CYC12", "N CYC12(1)"},
    {"slash after block number kept", "N10/1CYC12(1)", 0, "/1CYC12", "N10/1CYC12(1)"},
    {"block skip with digits", "/12CYC12(1)", 0, "CYC12", "/12CYC12(1)"},
    {"close only inside the comment", "CYC12(1,2 ;x)", 0, "CYC12", "CYC12(1,2)"},
    {"line break ends the arguments", "CYC12(1,\n2)", 0, "CYC12", "CYC12(1,)"},
    {"CR LF ends the arguments", "CYC12(1)\r\nN20 X5", 0, "CYC12", "CYC12(1)"},
    {"line break before the parenthesis ends the line", "A\nCYC12(1)", STATUS_NO_CYCLE_IN_INPUT, "",
     ""},
    {"CR before the parenthesis ends the line", "N20MC\rX CYC12(1)", STATUS_NO_CYCLE_IN_INPUT, "",
     ""},
    {"text after the close kept without blanks", "CYC12(1) X10", 0, "CYC12", "CYC12(1)X10"},
    {"surrounding blanks trimmed", "  N10 CYC12 ( 1 )  ", 0, "CYC12", "N10 CYC12(1)"},
    {"only the first open parenthesis splits; the nested ) does not close", "CYC12((1)", 0, "CYC12",
     "CYC12((1))"},
    {"empty name part", "(1,2)", 0, "", "(1,2)"},
    // Values as written: strings keep their blanks and ";", nested
    // parentheses do not close the value list.
    {"a string keeps its blank, upper-cased", "N10 DRL21(\"a b\",1)", 0, "DRL21",
     "N10 DRL21(\"A B\",1)"},
    {"a string keeps its ; and a tab", "N10 DRL21(\"A;\tB\",1) ;note", 0, "DRL21",
     "N10 DRL21(\"A;\tB\",1)"},
    {"blanks around a string go", "CYC12( \"A B\" , 1 )", 0, "CYC12", "CYC12(\"A B\",1)"},
    {"a nested ) does not close the list", "N10 DRL21(SIN(30)", 0, "DRL21", "N10 DRL21(SIN(30))"},
    {"a ) inside a string does not close the list", "CYC12(\"A)\"", 0, "CYC12", "CYC12(\"A)\")"},
    {"a closed nested list stays as it is", "N20 DRL21(R1*(2+3),4)", 0, "DRL21",
     "N20 DRL21(R1*(2+3),4)"},
    {"a line break ends a string too", "CYC12(\"A\nB\")", 0, "CYC12", "CYC12(\"A)"},
    // Capacities: 511 bytes of line, 127 of name part, 511 of call text.
    {"line of 511 bytes", "CYC12(" + std::string(504, '1') + ")", 0, "CYC12",
     "CYC12(" + std::string(504, '1') + ")"},
    {"line of 512 bytes refused", "CYC12(" + std::string(505, '1') + ")", STATUS_TEXT_TOO_LONG, "",
     ""},
    {"name part of 127 bytes", std::string(127, 'A') + "(1)", 0, kUnchecked, kUnchecked},
    {"name part of 128 bytes refused", std::string(128, 'A') + "(1)", STATUS_TEXT_TOO_LONG, "", ""},
    {"name part of 127 bytes after trimming", "   " + std::string(127, 'A') + "   (1)", 0,
     kUnchecked, kUnchecked},
    {"added close would exceed the call text", "CYC12(" + std::string(505, '1'),
     STATUS_TEXT_TOO_LONG, "", ""},
    {"added close fills the call text", "CYC12(" + std::string(504, '1'), 0, "CYC12",
     "CYC12(" + std::string(504, '1') + ")"},
};

// Adds nothing to LibraryTest; the derived class gives these tests a suite name of their own.
class LineAnalysisTest : public LibraryTest {};

TEST_F(LineAnalysisTest, TableOfLines) {
  for (const AnalysisCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh zeroed struct for each row, so that texts left by an earlier row cannot satisfy this
    // one.
    LineAnalysis analysis{};
    // ASSERT ends the whole test at the first wrong status, so the rows after it do not run; a
    // wrong text below lets the loop go on.
    ASSERT_EQ(AnalyseCycleLine(c.line.c_str(), &analysis), c.status);
    // Refused rows hold empty texts only as fillers; what the analysis leaves in the struct after
    // a failure is not checked.
    if (c.status != STATUS_OK || c.cycleName == kUnchecked) continue;
    EXPECT_EQ(std::string(analysis.cycleName), c.cycleName);
    EXPECT_EQ(std::string(analysis.callText), c.callText);
  }
}

// Checks the texts that the 127-byte rows of the table leave out. With its blanks the part before
// the parenthesis is 131 bytes, so the limit of 127 must apply after trimming; the call text loses
// the blanks and has 127 + 3 = 130 bytes.
TEST_F(LineAnalysisTest, NameOfFullCapacityIsKeptWhole) {
  LineAnalysis analysis{};
  std::string name(127, 'A');
  ASSERT_EQ(AnalyseCycleLine(("  " + name + "  (1)").c_str(), &analysis), STATUS_OK);
  EXPECT_EQ(std::string(analysis.cycleName), name);
  EXPECT_EQ(std::string(analysis.callText), name + "(1)");
}

// Each pointer is null while the other argument is valid, so either one alone must be refused. An
// empty line is a valid argument that holds no call, hence the different status.
TEST_F(LineAnalysisTest, NullArgumentsAndEmptyLine) {
  LineAnalysis analysis{};
  EXPECT_EQ(AnalyseCycleLine(nullptr, &analysis), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(AnalyseCycleLine("CYC12(1)", nullptr), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(AnalyseCycleLine("", &analysis), STATUS_NO_CYCLE_IN_INPUT);
}

// Every allocation of the analysis (including the scratch of the MCALL
// rule) can fail: the status is 837 and nothing stays allocated.
TEST_F(LineAnalysisTest, EveryFailedAllocationGivesNoMemory) {
  // Blocks that are already live are no fault of the analysis, so the rounds compare with this
  // count and not with zero.
  long before = AllocationFailureSeam::LiveBlocks();
  int failures = 0;
  for (AllocationFailureDriver failing; failing.Next();) {
    const long k = failing.k();
    LineAnalysis analysis{};
    StatusCode status = STATUS_OK;
    // The lambda captures by reference, so status and analysis can be read after Run returns.
    failing.Run([&] { status = AnalyseCycleLine("N20 MCALL CYC12(1,2)", &analysis); });
    // Checked before the status, so it covers the successful round as well: the analysis hands no
    // heap block to its caller.
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before) << k;
    // The first success ends the loop; after the four failures expected below that is the fifth
    // round. The name check shows that the analysis really ran, since status starts as STATUS_OK.
    if (status == STATUS_OK) {
      EXPECT_STREQ(analysis.cycleName, "MCALL CYC12");
      break;
    }
    EXPECT_EQ(status, STATUS_NO_MEMORY) << k;
    ++failures;
  }
  // Without this count the test would also pass if the first round succeeded and no allocation had
  // failed. It has to follow any change in the number of allocations made for this line.
  EXPECT_EQ(failures, 4);  // cycle name, work text, call text, MCALL scratch
}

}  // namespace
}  // namespace torvix
