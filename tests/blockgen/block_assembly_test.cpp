// The cycle-support block: its lines, its line count, and its refusal when
// it would not fit.
#include "blockgen/block_assembly.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "blockgen/cycle_call.h"
#include "blockgen_support.h"
#include "support/test_support.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::Block;
using testing::LibraryTest;
using testing::MaskFile;
using testing::TempDir;
using testing::TestDescription;

// Drives BuildCycleBlock with cycle descriptions and small mask files and compares the status, the
// handed-out text and the line count of a call. The Assemble helper makes the call, copies the
// text into a std::string and releases the original. This array is the marker that the result
// pointer starts from: a pointer still aimed at it means that nothing was handed out, while null
// is a result of its own. The line count is compared on failures too, because it tells at which
// line the block was given up.
char kUntouched[] = "untouched";

// The fixture is built anew for each test, so the data root starts empty and a call text with "("
// finds no mask file until the test writes one.
class BlockAssemblyTest : public LibraryTest {
 protected:
  // Runs BuildCycleBlock; *block receives the text (released here) or
  // stays "untouched" when none was handed out.
  StatusCode Assemble(const std::string& callText, CycleDescription* description,
                      std::string* block, int* lineCount) {
    char* result = kUntouched;
    StatusCode status =
        BuildCycleBlock(data_.path().c_str(), callText.c_str(), &result, description, lineCount);
    *block = result != nullptr ? result : "(null)";
    // The pointer is compared by address, not by content. The marker is a static array and must
    // not reach FreeMem; a text that was handed out belongs to the caller, and *block already
    // holds its copy.
    if (result != nullptr && result != kUntouched) {
      // The text is followed by ten zero bytes.
      for (size_t i = 0; i < 10; ++i) EXPECT_EQ(result[block->size() + i], '\0');
      FreeMem(result);
    }
    return status;
  }

  TempDir data_;
};

// The second line carries Anzp + 1 placeholders: Anzp 2 gives ";###", Anzp 0 gives ";#", and -1 or
// less gives ";" alone. The version field is left out only for 0, so -2 still appears as "#-2#".
// No call text here has a "(", so the rows need no mask file.
TEST_F(BlockAssemblyTest, LinesOfTheBlock) {
  struct Row {
    const char* name;
    int version;
    int anzp;
    const char* text;
    const char* callText;
    const char* expected;
    int lines;
  };
  const Row rows[] = {
      {"with version", 3, 2, "", "N10 X",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#3#*NCG;*RO*;*HD*\n"
       ";###*NCG;*RO*;*HD*\n"
       "N10 X\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
      {"Version 0 leaves the version field out", 0, 5, "", "N10 X",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n"
       ";######*NCG;*RO*;*HD*\n"
       "N10 X\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
      {"a negative version", -2, 1, "", "N10 X",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#-2#*NCG;*RO*;*HD*\n"
       ";##*NCG;*RO*;*HD*\n"
       "N10 X\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
      {"with the text line", 0, 1, "Bohren #1 \\ zentrisch", "N10 X",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n"
       ";##*NCG;*RO*;*HD*\n"
       "Bohren #1 \\ zentrisch\n"
       "N10 X\n"
       ";#END#*NCG;*RO*;*HD*\n",
       5},
      {"Anzp 0 gives one placeholder", 0, 0, "", "X",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n;#*NCG;*RO*;*HD*\nX\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
      {"Anzp -1 gives none", 0, -1, "", "X",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n;*NCG;*RO*;*HD*\nX\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
      {"the smallest Anzp gives none", 0, INT_MIN, "", "X",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n;*NCG;*RO*;*HD*\nX\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
      {"the call line ends at its line feed", 0, 0, "", "A\r\nB",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n;#*NCG;*RO*;*HD*\nA\r\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
      {"else at its carriage return", 0, 0, "", "A\rB",
       ";NCG#MASK1#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n;#*NCG;*RO*;*HD*\nA\n"
       ";#END#*NCG;*RO*;*HD*\n",
       4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDescription description("MASK1", "masks", "cyc.com", "OUT1", row.version, row.anzp,
                                row.text);
    std::string block;
    // The count starts at -1, a value no finished block can have, so a call that forgets to store
    // it fails the comparison.
    int lines = -1;
    EXPECT_EQ(Assemble(row.callText, description.get(), &block, &lines), STATUS_OK);
    EXPECT_EQ(block, row.expected);
    EXPECT_EQ(lines, row.lines);
  }
}

TEST_F(BlockAssemblyTest, TheCallTextChoosesTheCallLine) {
  data_.Write("masks/cyc.com", MaskFile(Block("CYC12(P1,P2,\"\"\"S\",P4)")));
  // Anzp 4 has to equal the four DEF variables of MaskFile, and Version 2 has to match the header
  // OUTPUT(OUT1,2) of Block; otherwise the call line is refused before the template is read.
  TestDescription description("MASK1", "masks", "cyc.com", "OUT1", 2, 4, "Bohren");
  struct Row {
    const char* callText;
    const char* callLine;
  };
  // "()" takes the empty variant, and anything else behind "(" takes the value variant. The third
  // template piece is a string piece, so its empty value is written as "" in both: "(5)" becomes
  // (5,,"",). Five values are cut to the four of the template.
  const Row rows[] = {
      {"N10 CYC12()", "N10 CYC12(,,\"\",)"},
      {"N10 CYC12(5)", "N10 CYC12(5,,\"\",)"},
      {"N10 MCALL CYC12(1,2,3,4,5)", "N10 MCALL CYC12(1,2,3,4)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.callText);
    std::string block;
    int lines = -1;
    EXPECT_EQ(Assemble(row.callText, description.get(), &block, &lines), STATUS_OK);
    EXPECT_EQ(block, std::string(";NCG#MASK1#\\masks\\cyc.com#OUT1#2#*NCG;*RO*;*HD*\n"
                                 ";#####*NCG;*RO*;*HD*\n"
                                 "Bohren\n") +
                         row.callLine + "\n;#END#*NCG;*RO*;*HD*\n");
    EXPECT_EQ(lines, 5);
  }
  // Without "(" no mask-definition file is read.
  data_.Remove("masks/cyc.com");
  std::string block;
  int lines = -1;
  EXPECT_EQ(Assemble("N10 CYC12", description.get(), &block, &lines), STATUS_OK);
  // The line feeds on both sides show that the call text stands unchanged as a whole line of its
  // own.
  EXPECT_NE(block.find("\nN10 CYC12\n"), std::string::npos);
}

TEST_F(BlockAssemblyTest, AFailedCallLineHandsOutNothing) {
  std::string block;
  int lines = -1;
  TestDescription plain("MASK1", "masks", "cyc.com", "OUT1", 2, 4);
  EXPECT_EQ(Assemble("N10 CYC12()", plain.get(), &block, &lines), STATUS_MASK_NOT_FOUND);
  EXPECT_EQ(block, kUntouched);
  // The failed call line is counted as well: header, placeholder line and call line make 3. The
  // description with a text line below reaches 4 for the same reason.
  EXPECT_EQ(lines, 3);

  // The mask, the DEF count and the OUTPUT header now all match, so only the name CYC99 in the
  // template line is left to make the call fail.
  data_.Write("masks/cyc.com", MaskFile(Block("CYC99(A)")));
  TestDescription withText("MASK1", "masks", "cyc.com", "OUT1", 2, 4, "T");
  EXPECT_EQ(Assemble("N10 CYC12(1)", withText.get(), &block, &lines), STATUS_CALL_LINE_NOT_FOUND);
  EXPECT_EQ(block, kUntouched);
  EXPECT_EQ(lines, 4);
}

// A large Anzp makes a block too long, but what the mask file says about
// the call line is reported first: the DEF count, a missing mask, OUTPUT
// block or template line.  Only a call line that can be built lets the
// block's size refuse it.
TEST_F(BlockAssemblyTest, TheCallLineIsCheckedBeforeTheBlockSize) {
  struct Row {
    const char* name;
    int anzp;
    std::string mask;  // empty: no mask file
    const char* callText;
    StatusCode status;
  };
  const std::string fourDefs = MaskFile(Block("CYC12(P1,P2,P3,P4)"));
  const Row rows[] = {
      {"Anzp 3000, four DEF variables", 3000, fourDefs, "N10 CYC12(1)", STATUS_DEF_COUNT_MISMATCH},
      {"Anzp beyond 32 bits, four DEF variables", INT_MAX, fourDefs, "N10 CYC12()",
       STATUS_DEF_COUNT_MISMATCH},
      {"no mask file", 3000, "", "N10 CYC12(1)", STATUS_MASK_NOT_FOUND},
      {"no OUTPUT block", 4, MaskFile(Block("CYC12(P1)", "OUTPUT(OUT2,2)")), "N10 CYC12(1)",
       STATUS_OUTPUT_BLOCK_NOT_FOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.mask.empty())
      data_.Remove("masks/cyc.com");
    else
      data_.Write("masks/cyc.com", row.mask);
    TestDescription description("MASK1", "masks", "cyc.com", "OUT1", 2, row.anzp);
    std::string block;
    int lines = -1;
    EXPECT_EQ(Assemble(row.callText, description.get(), &block, &lines), row.status);
    EXPECT_EQ(block, kUntouched);
    // The count has already reached the call line, although with Anzp 3000 the placeholder line
    // before it could not fit. A block refused for its size alone stops at 2, as the last call of
    // this test shows.
    EXPECT_EQ(lines, 3);
  }
  // With a mask of 3000 DEF variables the call line is built, and the
  // block of 3001 placeholders is too long.
  std::string defs;  // 100 DEF lines of 30 variables each
  // The names run from V0 to V2999, and a new DEF line starts at every thirtieth, which keeps the
  // longest line at 183 characters. The number of names has to equal the Anzp of 3000 below, or
  // the DEF count would be reported instead of the size.
  for (int k = 0; k < 3000; ++k) defs += (k % 30 == 0 ? "\nDEF V" : ",V") + std::to_string(k);
  data_.Write("masks/cyc.com", "//M(MASK1)" + defs + "\n//END\n" + Block("CYC12(P1)"));
  TestDescription large("MASK1", "masks", "cyc.com", "OUT1", 2, 3000);
  std::string block;
  int lines = -1;
  EXPECT_EQ(Assemble("N10 CYC12(1)", large.get(), &block, &lines), STATUS_TEXT_TOO_LONG);
  EXPECT_EQ(lines, 2);
}

TEST_F(BlockAssemblyTest, MissingMemory) {
  TestDescription description("MASK1", "masks", "cyc.com", "OUT1", 2, 4);
  std::string block;
  int lines = -1;
  ASSERT_EQ(Assemble("N10 X", description.get(), &block, &lines), STATUS_OK);
  // After one good run the count is also the number of its last allocation, which is the one for
  // the result text. Failing that number below therefore lets everything before it succeed.
  long allocations = AllocationFailureSeam::Count();

  // No buffers: nothing is touched.
  AllocationFailureSeam::FailAt(1);
  lines = -1;
  EXPECT_EQ(Assemble("N10 X", description.get(), &block, &lines), STATUS_NO_MEMORY);
  EXPECT_EQ(block, kUntouched);
  EXPECT_EQ(lines, -1);

  // No result text: the result is null and the line count complete.
  AllocationFailureSeam::FailAt(allocations);
  EXPECT_EQ(Assemble("N10 X", description.get(), &block, &lines), STATUS_NO_MEMORY);
  EXPECT_EQ(block, "(null)");
  EXPECT_EQ(lines, 4);
  AllocationFailureSeam::Reset();
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
}

TEST_F(BlockAssemblyTest, ABlockOver2047CharactersIsRefused) {
  std::string block;
  int lines = -1;
  TestDescription small("MASK1", "masks", "cyc.com", "OUT1", 0, 0);
  ASSERT_EQ(Assemble("X", small.get(), &block, &lines), STATUS_OK);
  // The small block has one placeholder and 86 characters, and each step of Anzp adds one "#".
  // This gives 2047 - 86 = 1961, and the block of the next Anzp would have 2048 characters.
  const int fitting = static_cast<int>(2047 - block.size());

  // The largest Anzp that fits gives a block of exactly 2047 characters.
  TestDescription exact("MASK1", "masks", "cyc.com", "OUT1", 0, fitting);
  EXPECT_EQ(Assemble("X", exact.get(), &block, &lines), STATUS_OK);
  EXPECT_EQ(block.size(), 2047u);

  struct Row {
    const char* name;
    int anzp;
    std::string text;
    std::string callText;
    int lines;
  };
  // The count shows where each block stops fitting. One placeholder too many is noticed only at
  // the end line, 4. With 1000 placeholders and both long lines, the first three lines take 46 +
  // 1017 + 512 = 1575 characters, and the call line would bring them to 2087, so it stops at 4
  // too. The last row would fit the block easily; it is refused because a call text may have 511
  // characters at most.
  const Row rows[] = {
      {"one placeholder more than fits", fitting + 1, "", "X", 4},
      {"a placeholder line that alone is too long", 3000, "", "X", 2},
      {"the largest Anzp", INT_MAX, "", "X", 2},
      {"long text and call lines", 1000, std::string(511, 'T'), std::string(511, 'C'), 4},
      {"a call text without ( over 511 characters", 0, "", std::string(512, 'C'), 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDescription description("MASK1", "masks", "cyc.com", "OUT1", 0, row.anzp, row.text);
    lines = -1;
    EXPECT_EQ(Assemble(row.callText, description.get(), &block, &lines), STATUS_TEXT_TOO_LONG);
    EXPECT_EQ(block, kUntouched);
    EXPECT_EQ(lines, row.lines);
  }

  // Fields of the largest sizes with a large Anzp.
  TestDescription wide(std::string(127, 'M'), std::string(127, 'D'), std::string(127, 'F'),
                       std::string(127, 'O'), 7, 1000, std::string(511, 'T'));
  EXPECT_EQ(Assemble("X", wide.get(), &block, &lines), STATUS_TEXT_TOO_LONG);
  EXPECT_EQ(block, kUntouched);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
}

}  // namespace
}  // namespace torvix
