/*
 * Tests the conversion of a cycle call from a stored reference file one layer at a time: merging a
 * call's values into the stored call line, finding a cycle's block in the file text, and the whole
 * conversion from a file on disk. Record, Block and Join build both the input and much of the
 * expected text, so a change of the format there moves both sides together. Find and LookUp wrap
 * the library calls and return what those left in their output arguments, on failure as well as on
 * success. The table rows carry a text saying what they prove, which a failed check prints.
 */
#include "reference/reference_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::TempDir;

// Library state emptied around every test.
class ReferenceLookupTest : public testing::LibraryTest {};

// Must stay defined above kReference: that constant is built from it, directly and through Block,
// and constants of one source file are initialized in the order of their definition. It has no
// line end of its own; Record and Join add it.
const std::string kEnd = ";#END#*NCG;*RO*;*HD*";

// A record as the reference generation writes it: entry line, block lines,
// empty line.
std::string Record(int entry, const std::vector<std::string>& lines) {
  // Record(0, {"CYC9()"}) gives "iEntry = 0", "CYC9()" and an empty line, each ended by LF.
  std::string text = "iEntry = " + std::to_string(entry) + "\n";
  for (const std::string& line : lines) text += line + "\n";
  return text + "\n";
}

// A four-line stored block of name with the given call line.
std::vector<std::string> Block(const std::string& name, const std::string& call) {
  // The name goes only into the header line; the cycle a block belongs to is decided by its call
  // line. This lets Block("A", "CYC12(1)") and Block("B", "CYC12(2)") be two distinguishable
  // blocks of the same cycle.
  return {";NCG#M_" + name + "#\\cyc\\masks.com#OUT#*NCG;*RO*;*HD*", ";#####*NCG;*RO*;*HD*", call,
          kEnd};
}

// Gives the lines in the form in which a found block is returned: each ended by LF, but without
// the entry line and the closing empty line that Record adds around them.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// ---------------------------------------------------------------------------
// MergeCallParameters

TEST(MergeCallParameters, TakesInputValuesAndFillsFromStoredCall) {
  struct Case {
    const char* stored;
    const char* call;
    const char* merged;
    const char* proves;
  };
  // The stored call has four fields in nearly every row. A call with fewer is filled from the
  // stored field at the same position: (1,2) takes fields three and four and becomes (1,2,2,-5).
  // An empty field counts as not given only when it is the last of a short list: (1,2,) takes the
  // stored 2, while (1,,3) keeps its gap and (1,2,,) already has four fields and stays as it is.
  // The stored call also sets the upper limit, with an empty stored list counting as one field.
  const Case cases[] = {
      {"CYC12(10,0,2,-5)", "N10 CYC12(1,2)", "N10 CYC12(1,2,2,-5)",
       "fewer inputs filled, prefix kept"},
      {"CYC12(10,0,2,-5)", "N10 CYC12(1,2,)", "N10 CYC12(1,2,2,-5)",
       "empty last input takes stored"},
      {"CYC12(10,0,2,-5)", "CYC12()", "CYC12(10,0,2,-5)", "empty list takes every stored value"},
      {"CYC12(10,0,2,-5)", "CYC12(7)", "CYC12(7,0,2,-5)", "one value replaces the first field"},
      {"CYC12(10,0,2,-5)", "CYC12(,2)", "CYC12(,2,2,-5)", "empty inner field stays empty"},
      {"CYC12(10,0,2,-5)", "CYC12(1,,3)", "CYC12(1,,3,-5)", "empty middle field stays empty"},
      {"CYC12(10,0,2,-5)", "CYC12(1,2,,)", "CYC12(1,2,,)", "full field count used as it is"},
      {"CYC12(10,0,2,-5)", "CYC12(1,2,3,4,5,6)", "CYC12(1,2,3,4)", "surplus inputs dropped"},
      {"CYC12(10,0,2,-5)", "CYC12(1,2)M3", "CYC12(1,2,2,-5)", "text after last ) dropped"},
      {"CYC12()", "CYC12(1,2)", "CYC12(1)", "no stored fields keep one input"},
      {"CYC12(,0,2,-5)", "CYC12()", "CYC12(,0,2,-5)", "stored empty first field kept"},
      {"CYC12(,0,2,-5)", "CYC12(7)", "CYC12(7,0,2,-5)", "value over stored empty field"},
      // Values as written: strings and nested parentheses are one value each.
      {"CYC12(10,0,2,-5)", "CYC12(1,SIN(30),2)", "CYC12(1,SIN(30),2,-5)",
       "a nested ) neither closes nor counts"},
      {"CYC12(10,0,2,-5)", "N10 CYC12(ATAN2(1,2),7)", "N10 CYC12(ATAN2(1,2),7,2,-5)",
       "a comma inside a function separates nothing"},
      {"CYC12(10,0,2,-5)", "CYC12(\"A,B\",1,2,3,4,5)", "CYC12(\"A,B\",1,2,3)",
       "surplus cut behind a string with a comma"},
      {"CYC12(10,0,2,-5)", "CYC12(ATAN2(1,2),1,2,3,4)", "CYC12(ATAN2(1,2),1,2,3)",
       "surplus cut behind a nested comma"},
      {"CYC12(10,0,2,-5)", "CYC12(\"A B\")", "CYC12(\"A B\",0,2,-5)",
       "a string value is kept whole"},
      {"CYC12(10,0,2,-5)", "CYC12(1,2)M3(4)", "CYC12(1,2,2,-5)",
       "text after the closing ) dropped, its parentheses too"},
      {"CYC12(10,0,2,-5)", "CYC12(\"A)\",1)", "CYC12(\"A)\",1,2,-5)",
       "a ) inside a string does not close"},
      {"CYC12(10,0,2,-5)", "CYC12(\"A,B\")", "CYC12(\"A,B\",0,2,-5)",
       "a last string value with a comma fills its own field"},
      {"CYC12(10,0,2,-5)", "CYC12((1),2,3,4)", "CYC12((1),2,3,4)",
       "as many values, one in parentheses: closed once"},
      {"CYC12(10,0,2,-5)", "CYC12(1,SIN(30)", "CYC12(1,SIN(30),2,-5)",
       "a list without its closing ) is filled and closed"},
  };
  for (const Case& c : cases) {
    // Cleared anew for each row, so a merge that writes nothing cannot pass with the text of the
    // row before.
    char merged[512] = {};
    EXPECT_EQ(MergeCallParameters(c.stored, c.call, merged, sizeof merged), STATUS_OK) << c.proves;
    EXPECT_STREQ(merged, c.merged) << c.proves;
  }
}

// The rows stop at different parts of the merge. With capacity 16 there is room for 15 characters:
// "N10 CYC12(1,2" has 13 and fits, so only the stored tail is too much; "N1000000000 CYC12(" has
// 18 before any value; "CYC12(1234567890" has 16 before the second value.
TEST(MergeCallParameters, RefusesMergedCallBeyondCapacityWithoutOverrun) {
  // Capacity 16 inside a larger buffer: the bytes beyond must stay as set.
  const struct {
    const char* call;
    const char* proves;
  } cases[] = {
      {"N10 CYC12(1,2)", "stored tail overflows"},
      {"N1000000000 CYC12()", "input prefix overflows"},
      {"CYC12(1234567890,2)", "input values overflow"},
  };
  for (const auto& c : cases) {
    char buffer[64];
    std::fill(buffer, buffer + sizeof buffer, 'X');
    EXPECT_EQ(MergeCallParameters("CYC12(10,0,2,-5)", c.call, buffer, 16), STATUS_TEXT_TOO_LONG)
        << c.proves;
    // The first 16 bytes are left unchecked, since a refused merge may have written part of its
    // text there.
    for (size_t k = 16; k < sizeof buffer; ++k) ASSERT_EQ(buffer[k], 'X') << c.proves;
  }
  char exact[16] = {};  // 15 characters and the terminator fit exactly
  EXPECT_EQ(MergeCallParameters("CYC12(10,0,2,-5)", "CYC12(1)", exact, sizeof exact), STATUS_OK);
  EXPECT_STREQ(exact, "CYC12(1,0,2,-5)");
}

// ---------------------------------------------------------------------------
// FindReferenceBlock

struct Found {
  StatusCode status;
  int iEntry;
  std::string block;
};

Found Find(const std::string& text, const char* cycle, int iEntry) {
  // The block starts full of Z, so the empty block expected after a miss or a refusal appears only
  // if the search itself puts a terminator at the start. The search has to end the block in every
  // outcome, because the text is read back here whatever the status.
  std::vector<char> block(kReferenceBlockCapacity, 'Z');
  const char* cursor = text.c_str();
  // iEntry is this function's own copy, passed in with the caller's value and changed in place.
  // That is how the rows can tell a value that was kept from one that was set to 0.
  StatusCode status = FindReferenceBlock(cycle, block.data(), &cursor, &iEntry);
  return {status, iEntry, std::string(block.data())};
}

TEST_F(ReferenceLookupTest, FindReferenceBlockTakesFirstMatchingRecord) {
  const std::string longLine = ";" + std::string(300, 'x');
  // 20 lines of 202 bytes each make 4040 bytes, well over the 2047 a block may have, while each
  // single line stays below the 255-character limit.
  std::string hugeOther;  // a block of another cycle over 2047 bytes
  for (int k = 0; k < 20; ++k) hugeOther += ";" + std::string(200, 'o') + "\n";
  struct Case {
    std::string text;
    const char* cycle;
    int iEntryIn;
    StatusCode status;
    int iEntry;
    std::string block;
    const char* proves;
  };
  // Size limits count only for the wanted cycle. An over-long line can stand before the call line,
  // when it is not yet known whose block it is, so the refusal has to wait for the call: the same
  // 301-character line is refused before CYC12(1) and passed over before CYC8(1). A refused or
  // missing cycle gives entry value 0 even where an entry line said 4 or the caller passed 9. The
  // line end does not count towards the length: 255 characters followed by CR LF are still whole.
  const std::vector<Case> cases = {
      {Record(4, Block("A", "CYC12(1)")) + Record(5, Block("B", "CYC12(2)")), "CYC12", 0, 0, 4,
       Join(Block("A", "CYC12(1)")), "a cycle recorded twice gives its first record"},
      {Record(4, Block("A", "CYC11(1)")) + Record(5, Block("B", "CYC12(2)")), "CYC12", 0, 0, 5,
       Join(Block("B", "CYC12(2)")), "the entry value of the matching record"},
      {Record(0, {"CYC9()"}) + Record(4, Block("C", "CYC12(1)")), "CYC9", 7, 0, 0, "CYC9()\n",
       "a failed record gives entry value 0"},
      {Join(Block("A", "CYC12(1)")), "CYC12", 7, 0, 7, Join(Block("A", "CYC12(1)")),
       "a block without entry line keeps the caller's iEntry"},
      {Join(Block("A", "CYC12(1)")), "CYC12", 0, 0, 0, Join(Block("A", "CYC12(1)")),
       "a block without entry line keeps a caller's 0"},
      {"iEntry = 3\n;ncg#m#\\d\\f#o#*NCG;*RO*;*HD*\ncyc12(1)\n;#end#*ncg;*ro*;*hd*\n", "CYC12", 0,
       0, 3, ";ncg#m#\\d\\f#o#*NCG;*RO*;*HD*\ncyc12(1)\n;#end#*ncg;*ro*;*hd*\n",
       "header, call and end line match without case"},
      {Record(4, Block("A", "CYC11(1)")), "CYC12", 9, 0, 0, "",
       "a cycle not in the file gives entry value 0 and leaves no other cycle's block"},
      {"", "CYC12", 9, 0, 0, "", "an empty text gives entry value 0"},
      {"  iEntry= 12 = 6  \r\n;NCG#h\r\n   \r\n  CYC12(1)  \r\n" + kEnd + "\r\n", "CYC12", 0, 0, 6,
       ";NCG#h\n\nCYC12(1)\n" + kEnd + "\n",
       "CR LF ends, trimmed lines, value after the last =, blank line kept empty"},
      {"iEntry = 4\nCYC12(1)\niEntry = 5\n" + Join(Block("B", "CYC13(1)")), "CYC12", 0, 0, 4,
       "CYC12(1)\n", "a bare call line ends at the next entry line"},
      {"iEntry = 4\n;NCG#h\n" + longLine + "\nCYC12(1)\n" + kEnd + "\n", "CYC12", 0,
       STATUS_DESCRIPTION_FAULTY, 0, "",
       "the cycle's block with a line over 255 characters is refused"},
      {"iEntry = 4\n;NCG#" + std::string(300, 'h') + "\nCYC12(1)\n" + kEnd + "\n", "CYC12", 0,
       STATUS_DESCRIPTION_FAULTY, 0, "", "an over-long header line is refused"},
      {"iEntry = 4\nCYC12(" + std::string(300, '1') + ")\n", "CYC12", 0, STATUS_DESCRIPTION_FAULTY,
       0, "", "an over-long bare call line is refused"},
      {"iEntry = 4\n;NCG#h\n" + std::string(255, 'x') + "\r\nCYC12(1)\n" + kEnd + "\n", "CYC12", 0,
       0, 4, ";NCG#h\n" + std::string(255, 'x') + "\nCYC12(1)\n" + kEnd + "\n",
       "a line of exactly 255 characters is whole"},
      {"iEntry = 4\n;NCG#o\n" + longLine + "\nCYC8(1)\n" + kEnd + "\n" +
           Record(5, Block("A", "CYC12(1)")),
       "CYC12", 0, 0, 5, Join(Block("A", "CYC12(1)")),
       "an over-long line in another cycle's block is passed over"},
      {"iEntry = 4\n;NCG#h\n  \n(1)\nG0 X0\n" + kEnd + "\n", "", 7, 0, 0, "",
       "an empty cycle name matches neither a blank line nor a call without name"},
      {"iEntry = 4\n;NCG#o\nCYC8(1)\n" + hugeOther + kEnd + "\n" +
           Record(5, Block("A", "CYC12(1)")),
       "CYC12", 0, 0, 5, Join(Block("A", "CYC12(1)")),
       "an over-long block of another cycle is passed over"},
      {"iEntry = 4\n;NCG#o\nCYC12(1)\n" + hugeOther + kEnd + "\n", "CYC12", 0,
       STATUS_DESCRIPTION_FAULTY, 0, "", "the cycle's block over 2047 bytes is refused"},
  };
  for (const Case& c : cases) {
    Found found = Find(c.text, c.cycle, c.iEntryIn);
    EXPECT_EQ(found.status, c.status) << c.proves;
    EXPECT_EQ(found.iEntry, c.iEntry) << c.proves;
    EXPECT_EQ(found.block, c.block) << c.proves;
  }
}

// Fails the first and then the second allocation of the search. The 7 passed in must come back as
// 0 although the record says 4, so no entry value survives a search that could not run.
TEST_F(ReferenceLookupTest, FindReferenceBlockWithoutLineBuffersGivesNoMemory) {
  for (long k : {1L, 2L}) {
    AllocationFailureSeam::FailAt(k);
    Found found = Find(Record(4, Block("A", "CYC12(1)")), "CYC12", 7);
    EXPECT_EQ(found.status, STATUS_NO_MEMORY) << k;
    EXPECT_EQ(found.iEntry, 0) << k;
    AllocationFailureSeam::Reset();
  }
}

// ---------------------------------------------------------------------------
// ConvertFromReference

// A reference file in a temporary folder.
class ReferenceFileTest : public testing::LibraryTest {
 protected:
  // Uses the same file name on each call, so a later call replaces the text behind a path returned
  // earlier. Finish the lookups on one text before writing the next.
  std::string WriteReference(const std::string& content) {
    dir_.Write("ref.dat", content);
    return dir_.path() + "/ref.dat";
  }

  struct LookupOutcome {
    StatusCode status;
    int iEntry;
    int lineCount;
    std::string result;  // "<untouched>" when *result kept the caller's value
  };

  // Runs one conversion and turns the result pointer into text, so that a pointer left alone, one
  // set to null and a returned block can be compared in the same way.
  LookupOutcome LookUp(const std::string& path, const std::string& call, const char* cycle,
                       int iEntry = 0, int lineCount = 0) {
    // The conversion takes the call as a writable char pointer, so it gets a copy and the test's
    // own text stays unchanged.
    std::string callText = call;
    // An address the library cannot return by itself: if the pointer still equals it afterwards,
    // the conversion did not touch the caller's value.
    char sentinel[] = "caller";
    char* result = sentinel;
    StatusCode status =
        ConvertFromReference(path.c_str(), &callText[0], cycle, &result, &iEntry, &lineCount);
    LookupOutcome outcome{status, iEntry, lineCount, "<untouched>"};
    if (result == nullptr) {
      outcome.result = "<null>";
    } else if (result != sentinel) {
      // The text is copied before the block is released. Only a pointer that came from the library
      // gets here; the sentinel is a local array and must not be passed to FreeBuffer.
      outcome.result = result;
      FreeBuffer(&result);
    }
    return outcome;
  }

  TempDir dir_;
};

// One record for each outcome the table below needs: a four-line block, a five-line block with an
// extra text line, a cycle recorded as failed, and a block without its call line.
const std::string kReference =
    Record(4, Block("CYC12", "CYC12(10,0,2,-5)")) +
    Record(5, {";NCG#M7#\\cyc\\masks.com#OUT7#2#*NCG;*RO*;*HD*", ";###*NCG;*RO*;*HD*", "G0 X0 Z5",
               "CYC7(1,2)", kEnd}) +
    Record(0, {"CYC9()"}) +
    // Hand-edited: a bare CYC3 line whose block that follows lacks the call.
    Record(4, {"CYC3()", ";NCG#M3#\\cyc\\masks.com#OUT3#*NCG;*RO*;*HD*", kEnd});

TEST_F(ReferenceFileTest, ConvertsFromStoredBlocks) {
  const std::string path = WriteReference(kReference);
  struct Case {
    const char* call;
    const char* cycle;
    int lineCountIn;
    LookupOutcome expected;
    const char* proves;
  };
  // A failure leaves the caller's result pointer alone but does not always restore the counters.
  // CYC3 is found, so its entry value 4 and the two lines of its block, header and end line, are
  // already stored when the missing call line is noticed. CYC9 and CYC99 fail earlier and keep the
  // line count they were given.
  const Case cases[] = {
      {"N10 CYC12(1,2)",
       "CYC12",
       0,
       {0, 4, 4, Join(Block("CYC12", "N10 CYC12(1,2,2,-5)"))},
       "values merged into the stored call, prefix kept"},
      {"CYC7(9)",
       "CYC7",
       3,
       {0, 5, 8,
        ";NCG#M7#\\cyc\\masks.com#OUT7#2#*NCG;*RO*;*HD*\n;###*NCG;*RO*;*HD*\nG0 X0 Z5\n"
        "CYC7(9,2)\n" +
            kEnd + "\n"},
       "a five-line block adds five to the caller's line count, text line carried"},
      {"CYC9()",
       "CYC9",
       0,
       {STATUS_DESCRIPTION_FAULTY, 0, 0, "<untouched>"},
       "a cycle recorded as failed"},
      {"CYC99(1)",
       "CYC99",
       2,
       {STATUS_DESCRIPTION_FAULTY, 0, 2, "<untouched>"},
       "a cycle missing from the file"},
      {"CYC3(1)",
       "CYC3",
       0,
       {STATUS_DESCRIPTION_FAULTY, 4, 2, "<untouched>"},
       "a block without call line (its lines are counted)"},
  };
  for (const Case& c : cases) {
    LookupOutcome got = LookUp(path, c.call, c.cycle, 0, c.lineCountIn);
    EXPECT_EQ(got.status, c.expected.status) << c.proves;
    EXPECT_EQ(got.iEntry, c.expected.iEntry) << c.proves;
    EXPECT_EQ(got.lineCount, c.expected.lineCount) << c.proves;
    EXPECT_EQ(got.result, c.expected.result) << c.proves;
  }
}

// Covers an empty path, a file that does not exist, an empty file and a folder in place of a file.
// The empty file shows a difference between the layers: FindReferenceBlock reports success with
// entry value 0 for an empty text, while the conversion reports a faulty description.
TEST_F(ReferenceFileTest, UnreadableReferenceFileGivesDescriptionFaulty) {
  const std::string empty = WriteReference("");
  for (const std::string& path :
       {std::string(), dir_.path() + "/missing.dat", empty, dir_.path()}) {
    LookupOutcome got = LookUp(path, "CYC12(1)", "CYC12", 7, 1);
    EXPECT_EQ(got.status, STATUS_DESCRIPTION_FAULTY) << path;
    EXPECT_EQ(got.result, "<untouched>") << path;
    EXPECT_EQ(got.lineCount, 1) << path;
  }
}

TEST_F(ReferenceFileTest, OversizedHandEditedFilesAreRefusedNotOverrun) {
  // A block that is 2047 bytes long with its call line stored short; the
  // merged call makes the result longer than the block.
  std::vector<std::string> lines = {";NCG#h"};
  // Each of these lines has 241 characters, below the 255 limit, so that only the size of the
  // whole block is put to the test.
  for (int k = 0; k < 8; ++k) lines.push_back(";" + std::string(240, 'p'));
  lines.push_back("CYC12(1)");
  lines.push_back(kEnd);
  size_t length = Join(lines).size();
  // Guards the subtraction below, which is unsigned and would wrap to a huge length if the lines
  // were already longer than the target.
  ASSERT_LT(length, 2047u);
  // The lines so far take 7 + 8 * 242 + 9 + 21 = 1973 bytes. The missing 74 are one ";", 72 fill
  // characters and the LF, which is why 2 is subtracted. The line goes in behind the header,
  // because the block has to begin with the header.
  lines.insert(lines.begin() + 1, ";" + std::string(2047 - length - 2, 'q'));
  ASSERT_EQ(Join(lines).size(), 2047u);
  const std::string full = WriteReference(Record(4, lines));

  // The stored block fits exactly and converts when the call stays as long.
  LookupOutcome same = LookUp(full, "CYC12(2)", "CYC12");
  EXPECT_EQ(same.status, STATUS_OK);
  // CYC12(2) is as long as the stored CYC12(1), so the result keeps the 2047 characters of the
  // block; CYC12(22) below would need 2048.
  EXPECT_EQ(same.result.size(), 2047u);
  // One more byte in the merged call is one byte over the result buffer.
  LookupOutcome over = LookUp(full, "CYC12(22)", "CYC12");
  EXPECT_EQ(over.status, STATUS_TEXT_TOO_LONG);
  EXPECT_EQ(over.result, "<untouched>");

  // A call text whose merge exceeds 511 characters.
  const std::string small = WriteReference(Record(4, Block("CYC12", "CYC12(10,0,2,-5)")));
  // The call itself has 507 characters and would fit. The stored tail ",0,2,-5)" replaces its
  // closing parenthesis and brings the merged call to 514.
  std::string longCall = "CYC12(" + std::string(500, '7') + ")";
  LookupOutcome tooLong = LookUp(small, longCall, "CYC12");
  EXPECT_EQ(tooLong.status, STATUS_TEXT_TOO_LONG);
  EXPECT_EQ(tooLong.result, "<untouched>");

  // A stored call line over 255 characters would lose its last fields in
  // the search: the record is refused, never cut.
  const std::string cut =
      WriteReference(Record(4, Block("CYC12", "CYC12(" + std::string(250, '1') + ",2,3)")));
  // The stored call line has 6 + 250 + 5 = 261 characters. Cut at 255 it would lose its last
  // fields, and the merge would then fill the call from an incomplete list.
  LookupOutcome cutCall = LookUp(cut, "CYC12(7)", "CYC12");
  EXPECT_EQ(cutCall.status, STATUS_DESCRIPTION_FAULTY);
  EXPECT_EQ(cutCall.iEntry, 0);
  EXPECT_EQ(cutCall.result, "<untouched>");
}

// Fails the allocations of one conversion in turn until a run gets through.
TEST_F(ReferenceFileTest, EveryAllocationFailureIsReportedAndReleased) {
  const std::string path = WriteReference(kReference);
  // Taken before the first run, so that each later count shows whether that run left a block
  // behind.
  long baseline = AllocationFailureSeam::LiveBlocks();
  bool completed = false;
  // completed is tested before Next, so the loop ends right after the first successful run without
  // starting another.
  for (AllocationFailureDriver failing(99); !completed && failing.Next();) {
    const long k = failing.k();
    LookupOutcome got{};
    failing.Run([&] { got = LookUp(path, "N10 CYC12(1,2)", "CYC12"); });
    // Holds for the successful run too, because LookUp has released the result block by then.
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline) << k;
    if (got.status == STATUS_OK) {
      completed = true;
      EXPECT_EQ(got.result, Join(Block("CYC12", "N10 CYC12(1,2,2,-5)")));
      continue;
    }
    // No memory for the file text is a memory failure like any other.
    EXPECT_EQ(got.status, STATUS_NO_MEMORY) << k;
    // Only a failed final copy leaves the caller's pointer null.
    EXPECT_TRUE(got.result == "<untouched>" || got.result == "<null>") << k;
  }
  // Without this check the test would also pass if the driver ran out of attempts before a
  // conversion succeeded.
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace torvix
