// The cycle call line built from the OUTPUT block of a mask-definition
// file, the mask-file cache, the statuses and the trace entries.
#include "blockgen/cycle_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "blockgen/call_name_index.h"
#include "blockgen/mask_cache.h"
#include "blockgen/mask_marker_index.h"
#include "blockgen_support.h"
#include "config/search_order.h"
#include "support/test_support.h"
#include "text/memory.h"
#include "text/walk_observer.h"
#include "trace/trace.h"

namespace torvix {
namespace {

using testing::Block;
using testing::LibraryTest;
using testing::MaskFile;
using testing::PanelFixture;
using testing::TempDir;
using testing::TestDescription;

// These tests build a cycle call line from a mask-definition file written for the case at hand and
// compare the status, the line and, in the second fixture, the trace entry. A test writes the
// file, runs the empty or the value variant through the fixture's helper and checks what came
// back; tables of rows do this for families of inputs. The mask-file cache, its indexes, the trace
// switch and the allocation counter outlive a single call, so tests that touch them depend on the
// order of their steps. Memory checks come after the cache has been released, because a cached
// text counts as a live block.
enum class Variant { kEmpty, kValue };

// The description and the folder belong together: WriteMask writes the very file that description_
// names by its Dir and Dname. Its Anzp of 4 matches the four DEF variables that MaskFile declares,
// so a test that writes other DEF lines must keep to that number or expect
// STATUS_DEF_COUNT_MISMATCH.
class CycleCallTest : public LibraryTest {
 protected:
  // Writes the mask-definition file masks/cyc.com below the data root.
  void WriteMask(const std::string& content) { data_.Write("masks/cyc.com", content); }

  // Builds the call line; *line receives it whatever the status.
  StatusCode Call(Variant variant, const std::string& callText, CycleDescription* description,
                  std::string* line) {
    // The eight spare bytes behind the capacity stay 'x' unless a builder writes too far; the
    // check after the call looks at the first of them, where a terminator put one place too late
    // would land.
    char buffer[kCallLineCapacity + 8];
    std::memset(buffer, 'x', sizeof buffer);
    // A builder that returns before it writes anything leaves the buffer full of 'x'. This
    // terminator stops the copy into *line inside the array even then.
    buffer[kCallLineCapacity - 1] = '\0';
    const std::string& root = data_.path();
    StatusCode status =
        variant == Variant::kEmpty
            ? BuildEmptyCycleCall(root.c_str(), buffer, callText.c_str(), description)
            : BuildValueCycleCall(root.c_str(), buffer, callText.c_str(), description);
    // Nothing is written beyond the call line's capacity.
    EXPECT_EQ(buffer[kCallLineCapacity], 'x');
    *line = buffer;
    return status;
  }

  // The usual description: MASK1 in masks\cyc.com, OUT1, Version 2, Anzp 4.
  TestDescription description_{"MASK1", "masks", "cyc.com", "OUT1", 2, 4};
  TempDir data_;
};

// The values of an empty call come from the template alone: a template with n parameters gives n -
// 1 commas, so "CYC12(P1,P2,P3)" yields "CYC12(,,)". A string parameter contributes "" in place of
// nothing. Whatever stands before the name is taken from the call text, not from the template
// line.
TEST_F(CycleCallTest, EmptyCallWritesEveryTemplateParameterEmpty) {
  struct Row {
    const char* name;
    const char* templateLine;
    const char* callText;
    const char* expected;
  };
  // A cycle name of 127 characters, the longest name part of a call.
  const std::string longName(127, 'C');
  const std::string longTemplate = longName + "(P1,P2)";
  const std::string longCall = longName + "()";
  const std::string longExpected = longName + "(,)";
  // A piece counts as a string from three quotes on: "A" has two and stays empty, while "A""B" has
  // four and becomes "". Commas of the template separate pieces even behind an odd number of
  // quotes, as the row with """A,P3 shows: its third parameter still gets its own comma.
  const Row rows[] = {
      {"ordinary pieces", "CYC12(P1,P2,P3)", "N10 CYC12()", "N10 CYC12(,,)"},
      {"a cycle name of 127 characters", longTemplate.c_str(), longCall.c_str(),
       longExpected.c_str()},
      {"a string piece in the middle", "CYC12(P1,\"A\"\"B\",P3)", "N10 CYC12()",
       "N10 CYC12(,\"\",)"},
      {"a string piece at the end", "CYC12(P1,P2,\"\"\"S\")", "N10 CYC12()", "N10 CYC12(,,\"\")"},
      {"exactly three quotes make a string piece", "CYC12(P1,\"\"\"A,P3)", "N10 CYC12()",
       "N10 CYC12(,\"\",)"},
      {"... at the end too", "CYC12(P1,\"A\"\")", "N10 CYC12()", "N10 CYC12(,\"\")"},
      {"two quotes do not make a string piece", "CYC12(P1,\"A\",P3)", "N10 CYC12()",
       "N10 CYC12(,,)"},
      {"a single parameter", "CYC12(P1)", "CYC12()", "CYC12()"},
      {"MCALL stays in front", "MCALL CYC12(P1,P2,P3)", "N10 MCALL CYC12()", "N10 MCALL CYC12(,,)"},
      {"a leading N of the name is dropped in the search", "NPROG(A,B)", "NPROG()", "NPROG(,)"},
      {"a tab before the name separates like a blank", "CYC12(P1,P2,P3)", "N10 X5\tCYC12()",
       "N10 X5\tCYC12(,,)"},
      {"skip mark and block number go", "CYC12(P1,P2,P3)", "/N30CYC12()", "/N30CYC12(,,)"},
      {"a label goes", "CYC12(P1,P2,P3)", ":40 CYC12()", ":40 CYC12(,,)"},
      {"blanks and the comment leave the template", "  cyc12( P1 , P2 ) ; (P3,P4)", "N10 CYC12()",
       "N10 CYC12(,)"},
      {"text in front of the name in the template line", "N100 CYC12(P1,P2,P3) M30", "CYC12()",
       "CYC12(,,)"},
  };
  // All rows reuse one file path. That works because the mask file is read anew on each call while
  // reference generation is off.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteMask(MaskFile(Block(row.templateLine)));
    std::string line;
    EXPECT_EQ(Call(Variant::kEmpty, row.callText, description_.get(), &line), STATUS_OK);
    EXPECT_EQ(line, row.expected);
  }
}

// The value call keeps the caller's values and adjusts only their number. "CYC12(1,2)" holds two
// values against four parameters, so two more commas are added: "CYC12(1,2,,)". With five values
// the fifth is dropped together with its comma.
TEST_F(CycleCallTest, ValueCallIsCutOrFilledToTheTemplate) {
  struct Row {
    const char* name;
    const char* templateLine;
    const char* callText;
    const char* expected;
  };
  const char plain[] = "CYC12(P1,P2,P3,P4)";
  // The third parameter is a string here, which makes the difference between a missing and a
  // present last value visible: "1,2," gets "" in third place, whereas "1,2,3" keeps the 3
  // although it is not quoted.
  const char thirdString[] = "CYC12(P1,P2,\"\"\"S\",P4)";
  const std::string longName(127, 'C');
  const std::string longTemplate = longName + "(P1,P2)";
  const std::string longCall = longName + "(1)";
  const std::string longExpected = longName + "(1,)";
  // The nesting rows need a scan that tracks parentheses and quotes. In
  // "CYC12(ATAN2(1,2),1,2,3,4,5)" the first value is ATAN2(1,2), so the list has six values and is
  // cut behind the 3. Counting plain commas would cut it two places differently or inside the
  // function call.
  const Row rows[] = {
      {"a cycle name of 127 characters", longTemplate.c_str(), longCall.c_str(),
       longExpected.c_str()},
      {"fewer values are filled up", plain, "CYC12(1,2)", "CYC12(1,2,,)"},
      {"an empty last value is kept", plain, "CYC12(1,2,)", "CYC12(1,2,,)"},
      {"an empty last value takes the string's empty value", thirdString, "CYC12(1,2,)",
       "CYC12(1,2,\"\",)"},
      {"a present last value fills the string piece", thirdString, "CYC12(1,2,3)", "CYC12(1,2,3,)"},
      {"one value", plain, "N10 CYC12(5)", "N10 CYC12(5,,,)"},
      {"an empty value list through the value variant", plain, "CYC12()", "CYC12(,,,)"},
      {"surplus values are cut", plain, "CYC12(1,2,3,4,5)", "CYC12(1,2,3,4)"},
      {"as many values stay unchanged", plain, "CYC12(1,2,3,4)", "CYC12(1,2,3,4)"},
      {"text after the ')' goes", plain, "CYC12(1,2,3,4)X10", "CYC12(1,2,3,4)"},
      {"an unclosed value list", plain, "CYC12(1", "CYC12(1,,,)"},
      {"string values are kept as given", thirdString, "CYC12(1,2,\"AB\")", "CYC12(1,2,\"AB\",)"},
      {"a tab before the name separates like a blank", plain, "N10 X5\tCYC12(1)",
       "N10 X5\tCYC12(1,,,)"},
      {"MCALL stays in front", plain, "N20 MCALL CYC12(1,2,3,4)", "N20 MCALL CYC12(1,2,3,4)"},
      // Values as written: a string or a parenthesised value is one value.
      {"a nested ) does not close the list", plain, "CYC12(SIN(30),1)", "CYC12(SIN(30),1,,)"},
      {"a nested comma does not count", plain, "CYC12(ATAN2(1,2),1,2,3,4,5)",
       "CYC12(ATAN2(1,2),1,2,3)"},
      {"a string's comma does not count", plain, "CYC12(\"A,B\",1)", "CYC12(\"A,B\",1,,)"},
      {"a string's ) does not close", plain, "CYC12(\"A)\",1)X", "CYC12(\"A)\",1,,)"},
      {"a string's blank is no name boundary", plain, "N10 CYC12(\"A B\")",
       "N10 CYC12(\"A B\",,,)"},
      {"a last string value fills its piece", thirdString, "CYC12(1,2,\"A,B\")",
       "CYC12(1,2,\"A,B\",)"},
      {"text after the closing ) goes, parentheses too", plain, "CYC12(1,(2),3)M3(4)",
       "CYC12(1,(2),3,)"},
      {"a comma before the ( is no separator", plain, "X1,Y2 CYC12(1,2,3,4,5)",
       "X1,Y2 CYC12(1,2,3,4)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteMask(MaskFile(Block(row.templateLine)));
    std::string line;
    EXPECT_EQ(Call(Variant::kValue, row.callText, description_.get(), &line), STATUS_OK);
    EXPECT_EQ(line, row.expected);
  }
}

TEST_F(CycleCallTest, TwoTemplateLinesInOneBlock) {
  WriteMask(MaskFile(Block("CYC12(A,B)\r\nCYC12(C,\"\"\"D\")")));
  std::string line;
  // The empty call appends the second line's pieces right behind the first's.
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  // The first line gives one comma for its two empty parameters, the second gives a comma and "".
  // No comma is put between the two lines, so four parameters yield only three places.
  EXPECT_EQ(line, "CYC12(,,\"\")");
  // The value call takes the second line only when the first appended values,
  // with the template commas summed over both lines.
  EXPECT_EQ(Call(Variant::kValue, "CYC12(1)", description_.get(), &line), STATUS_OK);
  // One value is short of the first line's two, so a comma is appended and the second line is
  // taken too. Its own comma raises the sum to two, and its string piece supplies the closing "".
  EXPECT_EQ(line, "CYC12(1,,\"\")");
  EXPECT_EQ(Call(Variant::kValue, "CYC12(1,2)", description_.get(), &line), STATUS_OK);
  // Two values already fill the first line. Nothing is appended, so the second line is left out
  // and the result has no place for its parameters.
  EXPECT_EQ(line, "CYC12(1,2)");
  EXPECT_EQ(Call(Variant::kValue, "CYC12(1,2,3,4)", description_.get(), &line), STATUS_OK);
  // The surplus is measured against the first line alone: 3 and 4 are cut, not kept for the
  // parameters of the second line.
  EXPECT_EQ(line, "CYC12(1,2)");
}

// The header is searched as exact text made from the output name and the Version. Only Version 0
// has two spellings, with and without ",0"; for another Version the number must be there. Both
// variants have to choose alike, so each row runs both.
TEST_F(CycleCallTest, HeaderChoiceByVersion) {
  struct Row {
    const char* name;
    const char* header;
    int version;
    StatusCode status;
  };
  // The extreme versions guard the conversion to decimal: the magnitude of -2147483648 does not
  // fit in a 32-bit int, so code that negates the number before writing its digits would overflow.
  const Row rows[] = {
      {"Version 0 takes OUTPUT(name)", "OUTPUT(OUT1)", 0, STATUS_OK},
      {"Version 0 takes OUTPUT(name,0) as well", "OUTPUT(OUT1,0)", 0, STATUS_OK},
      {"Version 2 takes OUTPUT(name,2)", "OUTPUT(OUT1,2)", 2, STATUS_OK},
      {"Version 2 does not take OUTPUT(name)", "OUTPUT(OUT1)", 2, STATUS_OUTPUT_BLOCK_NOT_FOUND},
      {"Version 2 does not take OUTPUT(name,0)", "OUTPUT(OUT1,0)", 2,
       STATUS_OUTPUT_BLOCK_NOT_FOUND},
      {"Version 3 does not take OUTPUT(name,2)", "OUTPUT(OUT1,2)", 3,
       STATUS_OUTPUT_BLOCK_NOT_FOUND},
      {"blanks in the file's header are not ignored", "OUTPUT( OUT1 )", 0,
       STATUS_OUTPUT_BLOCK_NOT_FOUND},
      {"the header is a substring of the line", "  ; x\r\nA OUTPUT(OUT1,2) B", 2, STATUS_OK},
      {"another output name", "OUTPUT(OUT2,2)", 2, STATUS_OUTPUT_BLOCK_NOT_FOUND},
      {"a negative Version in decimal", "OUTPUT(OUT1,-30)", -30, STATUS_OK},
      {"the smallest Version", "OUTPUT(OUT1,-2147483648)", INT32_MIN, STATUS_OK},
      {"the largest Version", "OUTPUT(OUT1,2147483647)", INT32_MAX, STATUS_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteMask(MaskFile(Block("CYC12(P1,P2)", row.header)));
    TestDescription description("MASK1", "masks", "cyc.com", "OUT1", row.version, 4);
    std::string line;
    EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description.get(), &line), row.status);
    EXPECT_EQ(Call(Variant::kValue, "CYC12(1)", description.get(), &line), row.status);
    // Only the value call's line is left to compare, since it overwrote that of the empty call.
    // Rows that fail check the status alone.
    if (row.status == STATUS_OK) {
      EXPECT_EQ(line, "CYC12(1,)");
    }
  }
}

TEST_F(CycleCallTest, AHeaderRightBehindTheDefLinesIsUsedUp) {
  // There is no "//END" here, so the line that ends the DEF lines is the OUTPUT header itself. The
  // two DEF lines still declare four variables, which keeps the count check out of the way.
  const std::string defs = "//M(MASK1)\r\nDEF P1, P2\r\nDEF P3, P4\r\n";
  std::string line;
  WriteMask(defs + Block("CYC12(P1,P2)"));
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line),
            STATUS_OUTPUT_BLOCK_NOT_FOUND);

  // The first header is consumed as the end of the DEF lines, so the search starts behind it and
  // finds the second block. The two commas expected below come from Q1, Q2 and Q3; the first block
  // would have given one.
  WriteMask(defs + Block("CYC12(P1,P2)") + Block("CYC12(Q1,Q2,Q3)"));
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,,)");
}

TEST_F(CycleCallTest, ALaterBlockWithTheSameHeaderHoldsTheTemplate) {
  // A matching header does not settle the search: the first block has no CYC12 line, so the walk
  // must go on to the next block with the same header instead of reporting a missing call line.
  WriteMask(MaskFile(Block("CYC99(A,B)") + Block("CYC12(A,B,C)")));
  std::string line;
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,,)");
  EXPECT_EQ(Call(Variant::kValue, "CYC12(7)", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(7,,)");
  // Lower-case block lines and end line are accepted.
  WriteMask(MaskFile("OUTPUT(OUT1,2)\ncyc99(a)\nend_output\nOUTPUT(OUT1,2)\ncyc12(a,b)\n"));
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  // This second file also has bare "\n" line ends and no end line for its last block, and its
  // lower-case template still matches the upper-case call.
  EXPECT_EQ(line, "CYC12(,)");
}

// An observed call walks the mask file as an unobserved one does (the
// searches that pass blocks by stay on) and still tells the first header
// line it meets and the first template line: the lines the tool shows.
TEST_F(CycleCallTest, AnObservedCallTellsItsFirstHeaderAndTemplateLines) {
  struct Row {
    const char* name;
    const char* blocks;  // behind "//M(M1)\nDEF P\n//END\n" (lines 1 to 3)
    int header, templateLine;
  };
  const Row rows[] = {
      {"a block without the call first",
       "OUTPUT(O)\nX\nEND_OUTPUT\n;\nOUTPUT(O)\nC1(P)\nEND_OUTPUT\n", 4, 9},
      {"three blocks, the last with the call",
       "OUTPUT(O)\nEND_OUTPUT\nOUTPUT(O)\nEND_OUTPUT\nOUTPUT(O)\nC1(P)\nEND_OUTPUT\n", 4, 9},
      {"the call outside a block first", "C1(P)\nOUTPUT(O)\nC1(P)\nEND_OUTPUT\n", 5, 6},
      {"the alternative header first", "OUTPUT(O,0)\nEND_OUTPUT\nOUTPUT(O)\nC1(P)\nEND_OUTPUT\n", 4,
       7},
      {"no block holds the call", "OUTPUT(O)\nEND_OUTPUT\nOUTPUT(O)\nEND_OUTPUT\nC1(P)\n", 4, 0},
  };
  struct Seen {
    const char* text = nullptr;
    int header = 0, templateLine = 0;
  };
  // The callback captures nothing and reaches its results through context. It relies on kFileText
  // being reported before any header or template line, because line numbers are counted from that
  // start and the two pointers must lie in the same text.
  const auto see = [](void* context, const WalkReport& report) {
    Seen& seen = *static_cast<Seen*>(context);
    if (report.step == WalkStep::kFileText) seen.text = report.at;
    if (report.step != WalkStep::kHeader && report.step != WalkStep::kTemplate) return;
    int line = 1;
    for (const char* p = seen.text; p < report.at; ++p) line += *p == '\n' ? 1 : 0;
    int& first = report.step == WalkStep::kHeader ? seen.header : seen.templateLine;
    if (first == 0) first = line;
  };
  // Version 0 is needed for the row whose first block is headed OUTPUT(O,0), and Anzp is 1 because
  // the text declares just P.
  TestDescription description("M1", "masks", "cyc.com", "O", 0, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = std::string("//M(M1)\nDEF P\n//END\n") + row.blocks;
    WriteMask(text);
    for (Variant variant : {Variant::kEmpty, Variant::kValue}) {
      Seen seen;
      seen.text = text.c_str();
      std::string line;
      // The observer is declared after seen and so is destroyed before it, which keeps the context
      // pointer valid for as long as the observer exists. The status of the call is not compared,
      // since the last row cannot succeed and the reports matter there as well.
      WalkObserverScope observer(see, &seen);
      // The walk's reports point into its own copy of the text: the
      // observer counts lines there (kFileText tells where it starts).
      Call(variant, variant == Variant::kEmpty ? "C1()" : "C1(1)", description.get(), &line);
      EXPECT_EQ(seen.header, row.header);
      EXPECT_EQ(seen.templateLine, row.templateLine);
    }
  }
}

// The file spells both names exactly as the description does, yet only the empty call finds them.
// The value call already stops at the mask, with the same status as for a missing file, so
// mixed-case names cannot be used with values.
TEST_F(CycleCallTest, MixedCaseNamesConvertOnlyWithAnEmptyCall) {
  TestDescription description("Mask1", "masks", "cyc.com", "Out1", 2, 2);
  WriteMask("//M(Mask1)\nDEF A,B\n//END\nOUTPUT(Out1,2)\nCYC12(A,B)\nEND_OUTPUT\n");
  std::string line;
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,)");
  EXPECT_EQ(Call(Variant::kValue, "CYC12(1)", description.get(), &line), STATUS_MASK_NOT_FOUND);
}

TEST_F(CycleCallTest, FailureStatuses) {
  struct Row {
    const char* name;
    std::string mask;  // empty: no file
    Variant variant;
    const char* callText;
    StatusCode status;
  };
  const std::string good = MaskFile(Block("CYC12(A,B)"));
  // Rows differ in the stage that stops them. A call text of the wrong form is refused with the
  // status of a missing mask although the file is good. In the row with D(3) the description's
  // Version is 2, so D is left out and A, B, C and E make the four variables that Anzp asks for.
  // The row with the NUL byte passes an explicit length, because a string built from the bare
  // literal would end at that byte.
  const Row rows[] = {
      {"no mask file", "", Variant::kEmpty, "CYC12()", STATUS_MASK_NOT_FOUND},
      {"no mask file, value call", "", Variant::kValue, "CYC12(1)", STATUS_MASK_NOT_FOUND},
      {"mask not in the file", "//M(OTHER)\nDEF A,B,C,D\n//END\n" + Block("CYC12(A)"),
       Variant::kEmpty, "CYC12()", STATUS_MASK_NOT_FOUND},
      {"marker without DEF lines", "//M(MASK1)\n//END\n" + Block("CYC12(A)"), Variant::kEmpty,
       "CYC12()", STATUS_MASK_NOT_FOUND},
      {"a file of blank lines", "\n \r\n\t\n", Variant::kValue, "CYC12(1)", STATUS_MASK_NOT_FOUND},
      {"empty call needs ()", good, Variant::kEmpty, "CYC12(1)", STATUS_MASK_NOT_FOUND},
      {"value call needs (", good, Variant::kValue, "CYC12", STATUS_MASK_NOT_FOUND},
      {"DEF count differs from Anzp", "//M(MASK1)\nDEF A,B,C\n//END\n" + Block("CYC12(A)"),
       Variant::kEmpty, "CYC12()", STATUS_DEF_COUNT_MISMATCH},
      {"a version beyond Version is not counted",
       "//M(MASK1)\nDEF A,B,C,D(3)\nDEF E\n//END\n" + Block("CYC12(A)"), Variant::kValue,
       "CYC12(1)", STATUS_OK},
      {"unclosed version parenthesis", "//M(MASK1)\nDEF A,B,C,D(2\n//END\n" + Block("CYC12(A)"),
       Variant::kEmpty, "CYC12()", STATUS_DEF_COUNT_MISMATCH},
      {"no header after the DEF lines", MaskFile("OUTPUT(OUT2,2)\nCYC12(A)\nEND_OUTPUT\n"),
       Variant::kEmpty, "CYC12()", STATUS_OUTPUT_BLOCK_NOT_FOUND},
      {"no call line in the block", MaskFile(Block("CYC99(A)")), Variant::kValue, "CYC12(1)",
       STATUS_CALL_LINE_NOT_FOUND},
      {"a call name that is only a prefix of the template's", MaskFile(Block("CYC123(A)")),
       Variant::kEmpty, "CYC12()", STATUS_CALL_LINE_NOT_FOUND},
      {"the file ends inside the block after the template", MaskFile("OUTPUT(OUT1,2)\nCYC12(A,B)"),
       Variant::kEmpty, "CYC12()", STATUS_OK},
      {"the file ends inside the block before the template", MaskFile("OUTPUT(OUT1,2)\nX\n"),
       Variant::kEmpty, "CYC12()", STATUS_CALL_LINE_NOT_FOUND},
      {"a NUL byte ends the text", MaskFile(std::string("OUTPUT(OUT1,2)\n\0CYC12(A)\n", 26)),
       Variant::kEmpty, "CYC12()", STATUS_CALL_LINE_NOT_FOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The file of the row before has to go first, since an empty mask text stands for a file that
    // does not exist.
    data_.Remove("masks/cyc.com");
    if (!row.mask.empty()) WriteMask(row.mask);
    std::string line;
    EXPECT_EQ(Call(row.variant, row.callText, description_.get(), &line), row.status);
  }
}

// A failed conversion still hands back a usable line. The value call loses the text behind its
// closing parenthesis even when no mask was found, so "CYC12(1)X" comes back as "CYC12(1)", and an
// empty call without a template gets its own "()" back.
TEST_F(CycleCallTest, TheFinishClosesTheCallLineWhateverTheOutcome) {
  struct Row {
    const char* name;
    std::string mask;
    Variant variant;
    const char* callText;
    StatusCode status;
    const char* line;
  };
  const Row rows[] = {
      {"no mask definition (800 at the finish)", "//M(OTHER)\nDEF A\n" + Block("CYC12(A)"),
       Variant::kValue, "CYC12(1)X", STATUS_MASK_NOT_FOUND, "CYC12(1)"},
      {"no header (123)", MaskFile(Block("CYC12(A)", "OUTPUT(OUT2,2)")), Variant::kValue,
       "N10 CYC12(1,2)", STATUS_OUTPUT_BLOCK_NOT_FOUND, "N10 CYC12(1,2)"},
      {"no template line (456)", MaskFile(Block("CYC99(A)")), Variant::kEmpty, "CYC12()",
       STATUS_CALL_LINE_NOT_FOUND, "CYC12()"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteMask(row.mask);
    std::string line;
    EXPECT_EQ(Call(row.variant, row.callText, description_.get(), &line), row.status);
    EXPECT_EQ(line, row.line);
  }
}

TEST_F(CycleCallTest, OverLongInputIsRefused) {
  std::string line;
  // A call text over 511 characters.
  WriteMask(MaskFile(Block("CYC12(A)")));
  // Six characters of name and parenthesis, 505 digits and the closing ")" make 512, one more than
  // allowed.
  std::string longCall = "CYC12(" + std::string(505, '1') + ")";
  EXPECT_EQ(Call(Variant::kValue, longCall, description_.get(), &line), STATUS_TEXT_TOO_LONG);
  EXPECT_EQ(Call(Variant::kEmpty, std::string(507, 'X') + " CYC12()", description_.get(), &line),
            STATUS_TEXT_TOO_LONG);

  // Template pieces that would carry the call line beyond 511 characters,
  // and the largest call line that fits (511 characters with the ')').
  WriteMask(MaskFile(Block("CYC12(" + std::string(400, ',') + ")")));
  // The 105 X, the seven characters of " CYC12(" and 400 commas make 512, so the pieces themselves
  // do not fit.
  EXPECT_EQ(Call(Variant::kEmpty, std::string(105, 'X') + " CYC12()", description_.get(), &line),
            STATUS_TEXT_TOO_LONG);
  EXPECT_EQ(Call(Variant::kEmpty, std::string(104, 'X') + " CYC12()", description_.get(), &line),
            STATUS_TEXT_TOO_LONG);  // only the closing ')' does not fit
  // Now 103 + 7 + 400 is 510, and the closing ")" takes the last free place.
  EXPECT_EQ(Call(Variant::kEmpty, std::string(103, 'X') + " CYC12()", description_.get(), &line),
            STATUS_OK);
  EXPECT_EQ(line.size(), 511u);
  // The value 1 uses a place as well: 104 + 7 + 1 + 400 is 512 before the list is closed.
  EXPECT_EQ(Call(Variant::kValue, std::string(104, 'X') + " CYC12(1)", description_.get(), &line),
            STATUS_TEXT_TOO_LONG);

  // A mask-file path over 255 characters cannot name the file.
  TestDescription deep("MASK1", std::string(120, 'd'), std::string(127, 'f'), "OUT1", 2, 4);
  // The folder and file names with their two separators take 249 characters, so the data root in
  // front carries the path past the limit. The result is the status of a mask not found, not
  // STATUS_TEXT_TOO_LONG.
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", deep.get(), &line), STATUS_MASK_NOT_FOUND);

  // A template line over 511 characters is read from its first 511 only.
  WriteMask(MaskFile(Block("CYC12(A,B" + std::string(600, ' ') + ",C)")));
  // Nine characters and 600 blanks stand before ",C)", so the third parameter and the closing
  // parenthesis lie behind the cut. The template then has two parameters and no ")", which is
  // accepted.
  EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,)");
}

TEST_F(CycleCallTest, MissingMemoryGives837AndReleasesEverything) {
  WriteMask(MaskFile(Block("CYC12(A,B)")));
  std::string line;
  ASSERT_EQ(Call(Variant::kValue, "CYC12(1)", description_.get(), &line), STATUS_OK);
  // This is the number of allocations of one successful value call, and both variants are driven
  // through it. The empty call must therefore allocate at least as often, or its last rounds would
  // meet no failure and return STATUS_OK.
  long allocations = AllocationFailureSeam::Count();
  for (Variant variant : {Variant::kEmpty, Variant::kValue}) {
    for (long k = 1; k <= allocations; ++k) {
      SCOPED_TRACE(k);
      AllocationFailureSeam::FailAt(k);
      StatusCode status = Call(variant, variant == Variant::kEmpty ? "CYC12()" : "CYC12(1)",
                               description_.get(), &line);
      AllocationFailureSeam::Reset();
      // Missing memory for the file text is 837 as well, never 800.
      EXPECT_EQ(status, STATUS_NO_MEMORY);
      // Nothing is cached outside reference generation, so the count must be zero right after the
      // call, without a release of the cache.
      EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
    }
  }
}

TEST_F(CycleCallTest, ReferenceGenerationReadsAMaskFileOnce) {
  // This flag switches the cache on. It matters for the empty variant only, as the value call
  // further down shows.
  RefGenActive = 1;
  WriteMask(MaskFile(Block("CYC12(A,B)")));
  data_.Write("masks/other.com", MaskFile(Block("CYC12(A,B,C,D)")));
  std::string line;
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(MaskFileCache.count, 1);

  // The next cycle of the same file takes the cached text, even with the
  // file changed or gone.
  WriteMask(MaskFile(Block("CYC12(A,B,C)")));
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  // The file now has three parameters, which would give two commas. The single comma shows that
  // the text came from the cache.
  EXPECT_EQ(line, "CYC12(,)");
  data_.Remove("masks/cyc.com");
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,)");
  // A failed conversion keeps the entry.
  EXPECT_EQ(Call(Variant::kEmpty, "CYC13()", description_.get(), &line),
            STATUS_CALL_LINE_NOT_FOUND);
  EXPECT_EQ(MaskFileCache.count, 1);

  // The value variant always reads the file.
  EXPECT_EQ(Call(Variant::kValue, "CYC12(1)", description_.get(), &line), STATUS_MASK_NOT_FOUND);

  // Another path replaces the entry.
  TestDescription other("MASK1", "masks", "other.com", "OUT1", 2, 4);
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", other.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,,,)");
  // The table still has one entry: a new path takes the place of the old one and is not added
  // beside it.
  EXPECT_EQ(MaskFileCache.count, 1);
  WriteMask(MaskFile(Block("CYC12(A,B,C)")));
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  // Going back to the first file has to read it again, since its entry was displaced. The two
  // commas are those of the content just written, not of the text cached at the start.
  EXPECT_EQ(line, "CYC12(,,)");

  ReleaseMaskFileCache();
  EXPECT_EQ(MaskFileCache.count, 0);
  EXPECT_EQ(MaskFileCache.entries, nullptr);
  // The release must come first, because the cache keeps its table, path and text across calls.
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
}

TEST_F(CycleCallTest, WithoutReferenceGenerationNothingIsCached) {
  WriteMask(MaskFile(Block("CYC12(A,B)")));
  std::string line;
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(MaskFileCache.count, 0);
  WriteMask(MaskFile(Block("CYC12(A,B,C)")));
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,,)");
}

TEST_F(CycleCallTest, AFailedCacheEntryIsNeverUsed) {
  // The path copy fails: 837, and the table holds one empty entry.
  char* text = static_cast<char*>(AllocZeroed(4, 1));
  // Counting starts here: the table is the first allocation and the copy of the path the second.
  // The text was allocated before and is not part of the count.
  AllocationFailureSeam::FailAt(2);
  EXPECT_EQ(CacheMaskFile(0, "x", text), STATUS_NO_MEMORY);
  AllocationFailureSeam::Reset();
  // When caching fails the text still belongs to the caller, so the test frees it. After a success
  // the cache owns it and this call would free it twice.
  FreeMem(text);
  ASSERT_EQ(MaskFileCache.count, 1);
  // The null path marks the entry as unused; a lookup must test for it before it compares paths.
  EXPECT_EQ(MaskFileCache.entries[0].path, nullptr);

  // The next conversion of reference generation replaces it.
  RefGenActive = 1;
  WriteMask(MaskFile(Block("CYC12(A,B)")));
  std::string line;
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  EXPECT_EQ(line, "CYC12(,)");
  ASSERT_EQ(MaskFileCache.count, 1);
  EXPECT_NE(MaskFileCache.entries[0].path, nullptr);

  // Every allocation of a conversion of reference generation failing in
  // turn: a status, nothing leaked, and the cache still serves the next one.
  ReleaseMaskFileCache();
  AllocationFailureSeam::Reset();
  ASSERT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
  // The count is taken with an empty cache, so it includes what storing the entry needs. A call
  // served from the cache would not show those allocations.
  long allocations = AllocationFailureSeam::Count();
  for (long k = 1; k <= allocations; ++k) {
    SCOPED_TRACE(k);
    // Each round starts without an entry. Otherwise the call would take the cached text, and the
    // failure number k would no longer mean the same allocation.
    ReleaseMaskFileCache();
    AllocationFailureSeam::FailAt(k);
    StatusCode status = Call(Variant::kEmpty, "CYC12()", description_.get(), &line);
    AllocationFailureSeam::Reset();
    EXPECT_EQ(status, STATUS_NO_MEMORY);
    // The cache is deliberately not released between the failed call and this one, so whatever
    // entry the failure left behind must neither be used nor stand in the way.
    EXPECT_EQ(Call(Variant::kEmpty, "CYC12()", description_.get(), &line), STATUS_OK);
    EXPECT_EQ(line, "CYC12(,)");
    ReleaseMaskFileCache();
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
  }
}

// Returns the copy of text that the mask-file cache now holds, as during
// reference generation; null when it could not be held.
const char* HoldMaskText(const std::string& text) {
  // The slot owns the copy until the cache has taken it, so both early returns leave the freeing
  // to the slot.
  BufferSlot held;
  if (held.AllocCopy(text.c_str()) != STATUS_OK) return nullptr;
  const char* copy = held.get();
  if (CacheMaskFile(0, "held", held.get()) != STATUS_OK) return nullptr;
  // The cache owns the text from here on, and the slot gives it up without freeing it. The
  // returned pointer stays valid until ReleaseMaskFileCache.
  held.Release();
  return copy;
}

// The index of the held text finds each call name where a search of the
// upper-cased text from the same position finds it: in lower case, as the
// end of a longer name, at the text's start, twice, and never past the
// limit.
TEST_F(CycleCallTest, TheCallNameIndexFindsWhatTheSearchFinds) {
  // The text puts the hard cases close together: CYC12( in lower and mixed case, behind a further
  // letter in XCYC12(, and next to the longer CYC123(, which must not be taken for it.
  const std::string text =
      "ABCD(x\n  cyc12(P1)\nXCYC12(P2)\n;CYC12(P3) CYC123(\nOUTPUT(OUT)\nCyC12(\nAB(\n";
  const char* copy = HoldMaskText(text);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(IndexHeldCallNames(copy), STATUS_OK);
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // "YC12(" must be found inside CYC12(, so names are not tied to a word start. "cyc12(" must not
  // be found at all: the text is compared in upper case but the name is taken as given.
  for (const char* name : {"ABCD(", "CYC12(", "CYC123(", "YC12(", "cyc12(", "OUT)(", "ZZZZ("}) {
    for (size_t from = 0; from <= text.size(); ++from) {
      // The second limit leaves a window of at most 12 bytes. A hit counts when it starts before
      // the limit, even if the rest of the name runs past it.
      for (size_t limit : {text.size(), std::min(from + 12, text.size())}) {
        SCOPED_TRACE(std::string(name) + " from " + std::to_string(from));
        const char* hit = nullptr;
        // The return value and the hit answer different questions. True with a null hit means that
        // the name does not occur in the range; false means that the index cannot tell and the
        // caller has to search the text itself.
        ASSERT_TRUE(
            FindIndexedCallName(copy, copy + from, copy + limit, name, std::strlen(name), &hit));
        size_t found = upper.find(name, from);
        const char* expected = found != std::string::npos && found < limit ? copy + found : nullptr;
        EXPECT_EQ(hit, expected);
      }
    }
  }
  // Names with fewer than four bytes before their "(" are left to the search.
  const char* hit = nullptr;
  // "AB(" does stand in the text, so false is not a statement about its absence.
  EXPECT_FALSE(FindIndexedCallName(copy, copy, nullptr, "AB(", 3, &hit));
  ReleaseMaskFileCache();
  // The index goes with the cached text. The pointer now names freed memory, so the lookup has to
  // refuse it without reading through it.
  EXPECT_FALSE(FindIndexedCallName(copy, copy, nullptr, "ABCD(", 5, &hit));
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
}

// The index of the held text finds each mask marker where a search of the
// text from the same position finds it: a marker that begins a longer one,
// one that stands twice, one behind its longer namesake, one that is not
// there.
TEST_F(CycleCallTest, TheMarkerIndexFindsWhatTheSearchFinds) {
  // The longer M10 stands first on purpose: "//M(M1" is found at offset 0 as its beginning, while
  // "//M(M1/" is first found at offset 13, on the second line. The bare "//M(" at the end checks a
  // marker cut off by the end of the text.
  const std::string text =
      "//M(M10/\"a\")\n//M(M1/\"b\")\n; //M(M1/\"c\")\n//M(M2)//M(M1\n//M(M100)\n//M(";
  const char* copy = HoldMaskText(text);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(IndexHeldMaskMarkers(copy), STATUS_OK);
  for (const char* marker :
       {"//M(M1", "//M(M1/", "//M(M10", "//M(M100)", "//M(M2)", "//M(M3", "//M("}) {
    // Starting positions include the end of the text, where no marker can follow and the hit must
    // be null. Unlike call names, markers are compared in their own case, so the plain text is the
    // reference.
    for (size_t from = 0; from <= text.size(); ++from) {
      SCOPED_TRACE(std::string(marker) + " from " + std::to_string(from));
      const char* hit = nullptr;
      ASSERT_TRUE(FindIndexedMarker(copy, copy + from, marker, &hit));
      size_t found = text.find(marker, from);
      EXPECT_EQ(hit, found != std::string::npos ? copy + found : nullptr);
    }
  }
  ReleaseMaskFileCache();
  const char* hit = nullptr;
  EXPECT_FALSE(FindIndexedMarker(copy, copy, "//M(M1", &hit));
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
}

// The trace entries of the call line, written to ..\dh\clip.clp\ums_err.com
// with an empty data root (the mask file then lies below ..\dh as well).
class CycleCallTraceTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The file has to exist before StartTrace, which turns the trace on only then; with the two
    // steps swapped the next assertion would fail.
    panel_.Write("dh/clip.clp/ums_err.com", "");
    ASSERT_EQ(StartTrace(ReadDataRoot), 1);
  }

  std::string TraceAfter(Variant variant, const char* callText, CycleDescription* description,
                         StatusCode expected) {
    // Emptying the file drops the banner and earlier entries, so that what is read back belongs to
    // this call alone.
    panel_.Write("dh/clip.clp/ums_err.com", "");
    char line[kCallLineCapacity] = {};
    StatusCode status = variant == Variant::kEmpty
                            ? BuildEmptyCycleCall("", line, callText, description)
                            : BuildValueCycleCall("", line, callText, description);
    EXPECT_EQ(status, expected);
    return panel_.Read("dh/clip.clp/ums_err.com");
  }

  PanelFixture panel_;
};

TEST_F(CycleCallTraceTest, EachOutcomeWritesItsEntry) {
  struct Row {
    const char* name;
    std::string mask;
    int version;
    int anzp;
    const char* callText;
    StatusCode status;
    const char* expected;
  };
  const std::string path = "..\\dh\\masks\\cyc.com";
  // The entries follow the stage reached. With "CYC12(1)" the empty call is refused before the
  // path is built, which leaves two blanks between "in" and "nicht". The missing call line is
  // reported by its search text "CYC12(", without the N10 in front. A DEF count of four against an
  // Anzp of 3 writes two lines, one for each number.
  const Row rows[] = {
      {"success", MaskFile(Block("CYC12(A,B)")), 2, 4, "CYC12()", STATUS_OK,
       "CYC12(,) gefunden in Datei ..\\dh\\masks\\cyc.com\n"},
      {"no header, Version 2", MaskFile(Block("CYC12(A)", "OUTPUT(OUT1)")), 2, 4, "CYC12()",
       STATUS_OUTPUT_BLOCK_NOT_FOUND,
       "OUTPUT(OUT1,2) in Datei ..\\dh\\masks\\cyc.com nicht gefunden\n"},
      {"no header, Version 0", MaskFile(Block("CYC12(A)")), 0, 4, "CYC12()",
       STATUS_OUTPUT_BLOCK_NOT_FOUND,
       "OUTPUT(OUT1) oder OUTPUT(OUT1,0) in Datei ..\\dh\\masks\\cyc.com nicht gefunden\n"},
      {"no call line", MaskFile(Block("CYC99(A)")), 2, 4, "N10 CYC12()", STATUS_CALL_LINE_NOT_FOUND,
       "CYC12( nicht gefunden in Datei ..\\dh\\masks\\cyc.com\n"},
      {"DEF count differs", MaskFile(Block("CYC12(A)")), 2, 3, "CYC12()", STATUS_DEF_COUNT_MISMATCH,
       "====> ERROR: Anzahl DEF Variablen in ..\\dh\\masks\\cyc.com = 4\n"
       "====> ERROR: Anzahl Param Variablen in *.ini Anzp = 3\n"},
      {"mask file missing", "", 2, 4, "CYC12()", STATUS_MASK_NOT_FOUND,
       "====> ERROR: Maskendefinition MASK1 in ..\\dh\\masks\\cyc.com nicht gefunden\n"},
      {"precondition broken: no path yet", MaskFile(Block("CYC12(A)")), 2, 4, "CYC12(1)",
       STATUS_MASK_NOT_FOUND, "====> ERROR: Maskendefinition MASK1 in  nicht gefunden\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    panel_.dir().Remove("dh/masks/cyc.com");
    if (!row.mask.empty()) panel_.Write("dh/masks/cyc.com", row.mask);
    TestDescription description("MASK1", "masks", "cyc.com", "OUT1", row.version, row.anzp);
    EXPECT_EQ(TraceAfter(Variant::kEmpty, row.callText, description.get(), row.status),
              row.expected);
  }
}

TEST_F(CycleCallTraceTest, NoMemoryAndLongMessages) {
  TestDescription description("MASK1", "masks", "cyc.com", "OUT1", 2, 4);
  // The first allocation of the call fails, so neither the mask nor the template plays a part in
  // this entry.
  AllocationFailureSeam::FailAt(1);
  char line[kCallLineCapacity] = {};
  EXPECT_EQ(BuildValueCycleCall("", line, "CYC12(1)", &*description.get()), STATUS_NO_MEMORY);
  AllocationFailureSeam::Reset();
  EXPECT_NE(panel_.Read("dh/clip.clp/ums_err.com")
                .find("\n\n====> Speicherplatzproblem MemAlloc Fehlgeschlagen\n\n"),
            std::string::npos);

  // A message over 511 characters is cut.  The "." steps lengthen the
  // mask-file path (234 characters) without a deep folder.
  std::string dots;
  for (int i = 0; i < 61; ++i) dots += "\\.";
  std::string dname = std::string(".") + dots.substr(0, 90) + "\\cyc.com";
  // Version 0 is chosen because its message names the header twice. The fixed words and both names
  // take 288 characters, and the long path pushes the message past 511, so the cut falls inside
  // the path.
  TestDescription longNames("MASK1", "masks" + dots, dname, std::string(127, 'O'), 0, 4);
  panel_.Write("dh/masks/cyc.com", MaskFile(Block("CYC12(A)")));
  std::string trace =
      TraceAfter(Variant::kEmpty, "CYC12()", longNames.get(), STATUS_OUTPUT_BLOCK_NOT_FOUND);
  std::string begin = "OUTPUT(" + std::string(127, 'O') + ") oder OUTPUT(" + std::string(127, 'O') +
                      ",0) in Datei ..\\dh\\masks\\.";
  EXPECT_EQ(trace.rfind(begin, 0), 0u) << trace;
  // The limit is 511 characters of message and the newline that ends the entry.
  EXPECT_LE(trace.size(), 512u);
  EXPECT_EQ(trace.find("nicht gefunden"), std::string::npos);
}

}  // namespace
}  // namespace torvix
