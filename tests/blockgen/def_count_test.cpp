// Recognising the mask marker and counting DEF variables.
#include "blockgen/def_count.h"

#include <gtest/gtest.h>

#include <string>

#include "blockgen_support.h"
#include "support/test_support.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::LibraryTest;
using testing::TestDescription;

// The name after "//M(" equals the default mname of Count, so a test that passes this line gets
// past the marker check and exercises only the counting.
const char kMarkerLine[] = "//M(MASK1/\"Bohren\"/\"b.bmp\")";

// Outcome of one CountDefVariables call on the marker line and the lines
// behind it.
struct CountOutcome {
  bool found;
  StatusCode status;
  int count;
  std::string rest;  // the text behind the read position afterwards
};

CountOutcome Count(const std::string& line, const std::string& following, int version,
                   const std::string& mname = "MASK1") {
  TestDescription description(mname, "masks", "cyc.com", "OUT1", version, 0);
  const char* position = following.c_str();
  // The start values -99 and 77 are ones no test expects as a real result, so a 77 seen afterwards
  // proves that the call left the count alone.
  CountOutcome outcome{false, -99, 77, ""};
  outcome.found = CountDefVariables(&outcome.status, line.c_str(), &position, description.get(),
                                    &outcome.count);
  // The text from the moved position to the end is copied, so a test can check exactly how many
  // lines the call consumed.
  outcome.rest = position;
  return outcome;
}

class DefCountTest : public LibraryTest {};

TEST_F(DefCountTest, CountsDeclarationsOfTheDefLinesForTheVersion) {
  struct Row {
    const char* name;
    std::string lines;
    int version;
    int count;
  };
  // The loop stops at 600 characters, "DEF " and 298 times "V,". The first 511 hold "DEF ", 253
  // whole "V," pairs (506 characters) and one more V, which makes 254 variables. The cut ends on a
  // V and not on a comma, so the X line is no continuation and adds nothing.
  const std::string longLine = [] {
    std::string line = "DEF ";
    while (line.size() < 600) line += "V,";
    return line + "\nX\n";
  }();
  // Several texts appear twice with different versions to pin the limit: A(2) counts for Version 2
  // but not for 1. In "DEF A(2) =(1,2), B" the B is swallowed by the declaration of A, so the
  // result is 1 or 0 and never 2.
  const Row rows[] = {
      {"commas inside initialisers do not separate", "DEF VAR1=(1,2), VAR2=(3,4)\nDEF VAR3\n", 0,
       3},
      {"version parenthesis above Version is left out", "DEF A(2)=(1,2)\n", 1, 0},
      {"version parenthesis equal to Version counts", "DEF A(2)=(1,2)\n", 2, 1},
      {"version parenthesis below Version counts", "DEF A(2)=(1,2)\n", 5, 1},
      {"version 0 left out for Version -1", "DEF A(0)\n", -1, 0},
      {"version 0 counts for Version 0", "DEF A(0)\n", 0, 1},
      {"a version without digits is 0", "DEF A(X)\n", 0, 1},
      {"the look for '=' after a version passes a comma", "DEF A(2),B=(1,2)\n", 2, 1},
      {"... and the whole is one declaration of version 2", "DEF A(2),B=(1,2)\n", 1, 0},
      {"a blank before '=' makes the rest one declaration", "DEF A(2) =(1,2), B\n", 2, 1},
      {"... of version 2", "DEF A(2) =(1,2), B\n", 1, 0},
      {"a comma before the comment continues the line", "DEF A, ;comment\nB\n", 0, 2},
      {"blanks and tabs between the comma and the comment", "DEF A,  \t  ;comment\nB, C\n", 0, 3},
      {"a comment right after the comma", "DEF A,;comment, D\nB, C\n", 0, 3},
      {"a comma only inside the comment does not continue", "DEF A ;comment,\nB\n", 0, 1},
      {"continuations chain until a line without comma", "DEF A,\nB,\nC\nD\n", 0, 3},
      {"empty and comment lines are passed over anywhere",
       "\n  ; note\nDEF A,\n\n; note\nB\nDEF C\n", 0, 3},
      {"lower-case def is accepted", "  def a, b\n", 0, 2},
      {"DEF inside the comment makes a DEF line", "X ;DEF Y\n", 0, 1},
      {"the text may end after the DEF lines", "DEF A, B", 0, 2},
      {"a tab before the separating comma works like a blank", "DEF A=(1,2)\t, B\n", 0, 2},
      {"a 600-character DEF line counts its first 511 characters", longLine, 0, 254},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CountOutcome outcome = Count(kMarkerLine, row.lines, row.version);
    // This holds for the rows with count 0 too: found tells that a DEF line followed the marker,
    // not that a variable was counted.
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.status, STATUS_OK);
    EXPECT_EQ(outcome.count, row.count);
  }
}

TEST_F(DefCountTest, TheFirstLineWithoutDefIsUsedUp) {
  CountOutcome outcome = Count(kMarkerLine, "DEF A,B\nOUTPUT(OUT1)\nNEXT\n", 0);
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.count, 2);
  // The OUTPUT line had to be read to learn that the DEF lines were over, and the position is not
  // set back to it.
  EXPECT_EQ(outcome.rest, "NEXT\n");

  // A marker line not followed by a DEF line counts nothing.
  outcome = Count(kMarkerLine, "\n;c\nX=1\nDEF A\n", 0);
  // The empty line and the comment are skipped, then X=1 ends the search and is used up. The later
  // DEF A stays unread, and the count is set to 0 although found is false.
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.status, STATUS_OK);
  EXPECT_EQ(outcome.count, 0);
  EXPECT_EQ(outcome.rest, "DEF A\n");
}

TEST_F(DefCountTest, TheMarkerIsAPrefixTestWithoutTheBlanksOfMname) {
  struct Row {
    const char* name;
    const char* line;
    const char* mname;
    bool found;
  };
  // Blanks are dropped from Mname only: "MASK 12" is looked for as "MASK12", which a file line
  // containing "MASK 12" does not hold.
  const Row rows[] = {
      {"exact name", "//M(MASK1/\"x\")", "MASK1", true},
      {"a longer name that begins with Mname", "//M(MASK12/\"x\")", "MASK1", true},
      {"the marker may stand anywhere in the line", "X //M(MASK1", "MASK1", true},
      {"a blank inside Mname drops out", "//M(MASK12/\"x\")", "MASK 12", true},
      {"a file line with the blank does not match", "//M(MASK 12/\"x\")", "MASK 12", false},
      {"the case must match the line as passed", "//M(mask1/\"x\")", "MASK1", false},
      {"another mask", "//M(OTHER/\"x\")", "MASK1", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CountOutcome outcome = Count(row.line, "DEF A\n", 0, row.mname);
    EXPECT_EQ(outcome.found, row.found);
    EXPECT_EQ(outcome.status, STATUS_OK);
    if (row.found) {
      EXPECT_EQ(outcome.count, 1);
      EXPECT_EQ(outcome.rest, "");
    } else {
      // Count and read position stay as they were.
      EXPECT_EQ(outcome.count, 77);
      EXPECT_EQ(outcome.rest, "DEF A\n");
    }
  }
}

TEST_F(DefCountTest, AnUnclosedVersionParenthesisEndsWith789) {
  // Version 5 would admit A(2), so only the missing parenthesis can stop the count. X and Y are
  // already counted by then, and DEF B is not reached. As found is still true, a caller has to
  // look at the status as well.
  CountOutcome outcome = Count(kMarkerLine, "DEF X, Y\nDEF A(2\nDEF B\n", 5);
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.status, STATUS_DEF_COUNT_MISMATCH);
  EXPECT_EQ(outcome.count, 2);  // as far as it got
}

TEST_F(DefCountTest, MissingScratchBufferGives837) {
  for (long k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    // Each round makes a different allocation fail, so the error path is tried with different
    // numbers of buffers already obtained.
    AllocationFailureSeam::FailAt(k);
    CountOutcome outcome = Count(kMarkerLine, "DEF A\n", 0);
    // Resetting before the checks keeps the armed failure from reaching later allocations.
    AllocationFailureSeam::Reset();
    EXPECT_FALSE(outcome.found);
    EXPECT_EQ(outcome.status, STATUS_NO_MEMORY);
    EXPECT_EQ(outcome.count, 77);
    // Buffers obtained before the failing one must have been released again.
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
  }
}

}  // namespace
}  // namespace torvix
