// The reference scan (the search that skips to the first line carrying the
// cycle's name) gives exactly what the line-by-line search of the reference
// model gives: status,
// entry value, block and cursor of FindReferenceBlock, and status, result,
// entry value and line count of ConvertFromReference, on tricky texts and
// on many generated ones.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "model/model.h"
#include "reference/reference_lookup.h"
#include "support/test_support.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::TempDir;

// Carries no line end of its own, so a row can finish its text right at the end line, as
// EntryLineInsideEarlierBlock and NulInsideRecord do. It must stand above the table, because the
// objects of one file are initialised from top to bottom.
const std::string kEnd = ";#END#*NCG;*RO*;*HD*";
const std::string kHeader = ";NCG#M#\\cyc\\m.com#OUT#*NCG;*RO*;*HD*";

// A record as the reference generation writes it, with the given call.
std::string Record(const std::string& entry, const std::string& call) {
  // Record("4", "CYC12(1)") gives the entry line "iEntry = 4", the header, a separator line, the
  // call, the end line and one blank line. The entry is passed as text, so it goes into the line
  // unconverted. The closing blank line keeps joined records apart.
  return "iEntry = " + entry + "\n" + kHeader + "\n;#####*NCG;*RO*;*HD*\n" + call + "\n" + kEnd +
         "\n\n";
}

// Everything FindReferenceBlock gives back.
struct Search {
  StatusCode status;
  int iEntry;
  std::string block;
  long cursorOffset;
  // All four fields count, so two searches that find the same block but leave the cursor at
  // different places are unequal.
  bool operator==(const Search& other) const {
    return status == other.status && iEntry == other.iEntry && block == other.block &&
           cursorOffset == other.cursorOffset;
  }
};

// Lets gtest print both searches when they differ. The block stands in angle brackets so that
// blanks and line ends at its edges can be seen.
std::ostream& operator<<(std::ostream& out, const Search& s) {
  return out << "status " << s.status << " iEntry " << s.iEntry << " cursor " << s.cursorOffset
             << " block <" << s.block << ">";
}

// Returns the search of cycle in text (held with spare zero bytes, as a
// file text is) by the library (scanned set) or by the model, which reads
// every line.
Search RunSearch(const std::string& text, const char* cycle, int iEntry, bool scanned) {
  // Copies by length, so a NUL inside the text gets into the buffer together with the bytes behind
  // it.
  std::vector<char> held(text.begin(), text.end());
  held.resize(held.size() + 10, '\0');
  // The Z fill makes a buffer the search left alone look different from one it emptied. The block
  // is read back as a C string, so it needs a NUL within its capacity.
  std::vector<char> block(kReferenceBlockCapacity, 'Z');
  const char* cursor = held.data();
  // iEntry is this function's own copy: it carries the caller's starting value in and the search's
  // value out. Both searches get the same arguments, so a difference in the outcome comes from the
  // search itself.
  StatusCode status = scanned ? FindReferenceBlock(cycle, block.data(), &cursor, &iEntry)
                              : ModelFindReferenceBlock(cycle, block.data(), &cursor, &iEntry);
  // The cursor is returned as an offset because each call has its own buffer, and pointers into
  // two buffers could not be compared. The block is copied out before its vector is destroyed.
  return {status, iEntry, std::string(block.data()), static_cast<long>(cursor - held.data())};
}

struct ScanCase {
  const char* name;  // what the row proves
  // A std::string keeps a NUL in the middle of a text. The NUL rows add it as std::string(1,
  // '\0'), since a literal converted to a string would be cut there.
  std::string text;
};

// gtest finds this by the argument's type and shows the row's name instead of its whole text.
void PrintTo(const ScanCase& row, std::ostream* out) { *out << row.name; }

// At 300 bytes it lies well past the 255-byte line limit that the rows below probe.
const std::string kLong(300, 'x');

// The padding in the limit rows is counted to the byte. In EntryValueCutAt255, "iEntry =" takes 8
// bytes and the blanks 240, so 7 digits fit into 255 and the value reads 1234567. In NameCutAt255,
// 251 blanks leave room for 4 letters, so CYC12 becomes CYC1. In EntryEqualsAt256, 6 letters and
// 249 blanks fill 255 bytes and the = is byte 256. Changing a prefix or a count moves the cut and
// the row no longer tests its limit.
const ScanCase kScanCases[] = {
    {"Duplicates", Record("4", "CYC12(1)") + Record("5", "CYC12(2)")},
    {"EntryZeroRecordFirst", "iEntry = 0\nCYC12()\n\n" + Record("4", "CYC12(1)")},
    {"EntryZeroRecordOfOtherName", "iEntry = 0\nCYC1()\n\n" + Record("4", "CYC12(1)")},
    {"BlocksWithoutEntryLines",
     kHeader + "\nCYC11(1)\n" + kEnd + "\n" + kHeader + "\nCYC12(1)\n" + kEnd + "\n"},
    {"EntryLinesInsideBlocks",
     "iEntry = 3\n" + kHeader + "\niEntry = 9\nCYC12(1)\niEntry = 8\n" + kEnd + "\n"},
    {"EntryLineInsideEarlierBlock",
     "iEntry = 3\n" + kHeader + "\niEntry = 9\n" + kEnd + "\n" + kHeader + "\nCYC12(1)\n" + kEnd},
    {"PrefixNames", Record("2", "CYC1(1)") + Record("3", "CYC12(1)") + Record("4", "CYC123(1)") +
                        Record("5", "CYC12X(1)")},
    {"CaseDifferences",
     "IENTRY = 6\niEntry = 2\n;ncg#m\ncyc12(1)\n;#end#*ncg;*ro*;*hd*\n" + Record("3", "Cyc12(2)")},
    {"NameInsideLinesOnly", "iEntry = 2\n" + kHeader + "\nG0 CYC12(1)\nXCYC12\n" + kEnd + "\n" +
                                Record("4", "  \t CYC12  (3)")},
    {"LongLineBeforeRecord", kLong + "\n" + Record("4", "CYC12(1)")},
    {"LongLineInOwnBlock", "iEntry = 4\n" + kHeader + "\n" + kLong + "\nCYC12(1)\n" + kEnd + "\n"},
    {"LongHeaderOfOwnBlock", "iEntry = 4\n;NCG#" + kLong + "\nCYC12(1)\n" + kEnd + "\n"},
    {"LongBareCall", "iEntry = 4\nCYC12(" + kLong + ")\n"},
    {"NameBehindLongBlanks",
     "iEntry = 4\n" + std::string(260, ' ') + "CYC12(1)\n" + Record("5", "CYC12(2)")},
    {"LineOfExactly255",
     "iEntry = 4\n" + kHeader + "\n" + std::string(255, 'y') + "\nCYC12(1)\n" + kEnd + "\n"},
    {"EntryValueCutAt255", "iEntry =" + std::string(240, ' ') + "1234567890123\n" + kHeader +
                               "\nCYC12(1)\n" + kEnd + "\n"},
    {"NameCutAt255",
     "iEntry = 4\n" + std::string(251, ' ') + "CYC12(1)\n" + Record("5", "CYC1(2)")},
    {"EntryEqualsAt256", "iEntry = 3\niEntry" + std::string(249, ' ') + "= 5\n" + kHeader +
                             "\nCYC12(1)\n" + kEnd + "\n"},
    {"EntryEqualsBeyond255", "iEntry = 3\niEntry" + std::string(260, ' ') + "= 5\n" + kHeader +
                                 "\nCYC12(1)\n" + kEnd + "\n"},
    {"CrOnly", "iEntry = 4\r;NCG#h\r\rCYC12(1)\r" + kEnd + "\r"},
    {"LfCrAndCrLf", "iEntry = 4\n\r;NCG#h\r\n\n\rCYC12(1)\n\r" + kEnd + "\r\n"},
    {"NulBeforeRecord", Record("4", "CYC11(1)") + std::string(1, '\0') + Record("5", "CYC12(1)")},
    {"NulInsideRecord", "iEntry = 4\n;NCG#h\nCYC12(1)" + std::string(1, '\0') + "\n" + kEnd},
    {"StrayEndLines", kEnd + "\niEntry = 4\n" + kEnd + "\nCYC12(1)\n" + kEnd + "\n"},
    {"NestedHeaders", "iEntry = 4\n;NCG#a\niEntry = 6\n;NCG#b\nCYC12(1)\n" + kEnd + "\n"},
    {"HeaderAfterEndStartsNewBlock",
     "iEntry = 4\n;NCG#a\n" + kEnd + "\niEntry = 7\n;NCG#b\n;NCG#c\nCYC12(1)\n" + kEnd + "\n"},
    {"UnterminatedBlock", "iEntry = 4\n;NCG#a\nCYC12(1)\nmore\n"},
    {"BareMatchesInARow", "iEntry = 4\nCYC12(1)\nCYC12(2)\n\nCYC12(3)\n"},
    {"BareMatchThenBlock", "iEntry = 4\nCYC12(1)\n;NCG#other\nCYC9(1)\n" + kEnd + "\n"},
    {"BareMatchThenLongLine", "iEntry = 4\nCYC12(1)\n" + kLong + "CYC12(2)\n"},
    {"BareMatchThenEntryWithoutEquals", "iEntry = 4\nCYC12(1)\niEntry\nmore\n"},
    {"BlankLinesOfAllKinds", "iEntry = 4\n \t\v\f\n;NCG#h\n \t \nCYC12(1)\n\f\n" + kEnd + "\n"},
    {"EntryWithoutValue", "iEntry = \n" + kHeader + "\nCYC12(1)\n" + kEnd + "\n"},
    {"EntryWithoutEqualsBeforeCall", "iEntry = 3\niEntry 9\nCYC12(1)\n"},
    {"HugeOtherBlock", "iEntry = 4\n;NCG#o\nCYC8(1)\n" + std::string(2100, ';') + "\n" + kEnd +
                           "\n" + Record("5", "CYC12(1)")},
    {"HugeOwnBlock", "iEntry = 4\n;NCG#o\nCYC12(1)\n" + std::string(200, ';') + "\n" +
                         std::string(2000, '\n') + std::string(250, 'k') + "\n" + kEnd + "\n"},
    {"SpecialNames", "iEntry = 1\n;NCG#X(1)\n" + kEnd + "\niEntry = 2(3)\n1(2)\n" + kEnd +
                         "\n;ncg#x(2)\n" + kEnd + "\n"},
    {"NothingButNames", "CYC12\nCYC1\ncyc123(\n"},
    {"EmptyText", ""},
    {"OnlyLineEnds", "\r\n\n\r\r\r\n"},
};

// Cycle names tried on every text: prefixes of each other, lower case, a
// non-letter start, and names that could only match an entry line or a
// header.
const char* const kCycles[] = {"CYC12", "CYC1", "cyc123",     "CYC12X", "CYC9",
                               "1",     "X",    "iEntry = 2", ";NCG#X", "Z"};

// Library state emptied around every test.
class ReferenceScanTest : public testing::LibraryTest {};

// Takes the row as a parameter beside the library fixture, so each text runs as a test of its own.
// TEST_P needs this class, as ReferenceScanTest has no parameter.
class ReferenceScanTable : public testing::LibraryTest,
                           public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ReferenceScanTable, ScanGivesTheLineByLineSearch) {
  const ScanCase& c = GetParam();
  for (const char* cycle : kCycles) {
    // Two starting values show whether a search sets the entry value or leaves the caller's: an
    // untouched 7 comes back as 7, a reset one as 0. With ten names this makes 20 comparisons for
    // each text.
    for (int iEntry : {0, 7}) {
      SCOPED_TRACE(std::string(cycle) + " from iEntry " + std::to_string(iEntry));
      Search plain = RunSearch(c.text, cycle, iEntry, false);
      Search scanned = RunSearch(c.text, cycle, iEntry, true);
      // The model's result is the expected side. EXPECT rather than ASSERT lets the remaining
      // names run after a mismatch.
      EXPECT_EQ(scanned, plain);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ReferenceScanTable, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& row) {
                           // The row name becomes part of the test name, so it must be unique and
                           // made of letters and digits, without blanks or dashes.
                           return std::string(row.param.name);
                         });

// Returns the text of the table row called name.
std::string TextOf(const char* name) {
  for (const ScanCase& row : kScanCases)
    if (std::strcmp(row.name, name) == 0) return row.text;
  // A renamed or mistyped row fails the test here instead of quietly searching an empty text.
  // ADD_FAILURE is used because FAIL returns without a value and would not compile in this
  // function.
  ADD_FAILURE() << "no row " << name;
  return std::string();
}

// The table rows hold what they are meant to hold: a few outcomes of the
// scan pinned, so that both ways being wrong alike does not pass.
TEST_F(ReferenceScanTest, ReferenceScanOutcomesOfTrickyTexts) {
  const struct {
    std::string text;
    const char* cycle;
    StatusCode status;
    // Status OK with entry value 0 stands for two cases: a record whose entry is 0
    // (EntryZeroRecordFirst) and a name that is not found (NulBeforeRecord, where the matching
    // record lies behind the NUL).
    int iEntry;
    const char* proves;
  } rows[] = {
      {TextOf("EntryZeroRecordFirst"), "CYC12", STATUS_OK, 0, "an entry-0 record stops the search"},
      {TextOf("EntryLinesInsideBlocks"), "CYC12", STATUS_OK, 3,
       "entry lines inside a block are not read"},
      {TextOf("PrefixNames"), "CYC12", STATUS_OK, 3, "a prefix name is no match"},
      {TextOf("CaseDifferences"), "CYC12", STATUS_OK, 2,
       "IENTRY is no entry line, names fold case"},
      {TextOf("LongLineInOwnBlock"), "CYC12", STATUS_DESCRIPTION_FAULTY, 0,
       "a long line in the cycle's block refuses it"},
      {TextOf("EntryEqualsBeyond255"), "CYC12", STATUS_OK, 3,
       "an = behind byte 255 gives no value"},
      {TextOf("EntryEqualsAt256"), "CYC12", STATUS_OK, 3, "an = as byte 256 gives no value"},
      {TextOf("EntryValueCutAt255"), "CYC12", STATUS_OK, 1234567, "a value ends with byte 255"},
      {TextOf("NameCutAt255"), "CYC1", STATUS_DESCRIPTION_FAULTY, 0,
       "a name cut at byte 255 matches the shorter name, whose cut line is refused"},
      {TextOf("NulBeforeRecord"), "CYC12", STATUS_OK, 0, "the text ends at a NUL"},
      {TextOf("CrOnly"), "CYC12", STATUS_OK, 4, "CR alone ends lines"},
  };
  for (const auto& row : rows) {
    // Runs the library's search without the model. The start value 7 is not expected by any row,
    // so an entry value left unset shows up as a failure.
    Search s = RunSearch(row.text, row.cycle, 7, true);
    EXPECT_EQ(s.status, row.status) << row.proves;
    EXPECT_EQ(s.iEntry, row.iEntry) << row.proves;
  }
}

// Returns a text of random lines from pieces that steer the search: entry
// lines, headers, end lines, calls of related names, blank, long and empty
// lines, every kind of line end and now and then a NUL.
std::string RandomText(std::mt19937* random) {
  // The runs of 255 and 256 letters lie on either side of the line limit. In the last piece 8 +
  // 250 bytes stand before the digits, so the value begins behind byte 255.
  const std::vector<std::string> pieces = {"iEntry = 4",
                                           "iEntry = 0",
                                           "iEntry=12",
                                           "  iEntr =-3 ",
                                           "iEntry",
                                           "IENTRY = 9",
                                           kHeader,
                                           ";ncg#h",
                                           kEnd,
                                           ";#end#*ncg;*ro*;*hd*",
                                           "CYC12(1,2)",
                                           "cyc12()",
                                           "CYC1(3)",
                                           "CYC123(4)",
                                           "  CYC12 (5)",
                                           "CYC12",
                                           "G0 CYC12(6)",
                                           ";#####",
                                           "",
                                           " \t ",
                                           std::string(256, 'L'),
                                           std::string(255, 'l'),
                                           "CYC12(" + std::string(260, '7') + ")",
                                           "iEntry =" + std::string(250, ' ') + "98765"};
  const char* const ends[] = {"\n", "\r", "\r\n", "\n\r", "\n\n"};
  // The range of end must match the five entries of ends, while that of piece follows the list by
  // itself. A count of 0 gives an empty text, and nul hits 0 once in 61 lines on average.
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1), end(0, 4), count(0, 30),
      nul(0, 60);
  std::string text;
  for (size_t n = count(*random); n > 0; --n) {
    text += pieces[piece(*random)];
    text += ends[end(*random)];
    // The NUL comes after the line end, and lines may still follow it. They test that both
    // searches stop at the same place.
    if (nul(*random) == 0) text += '\0';
  }
  return text;
}

TEST_F(ReferenceScanTest, ReferenceScanAgreesOnGeneratedTexts) {
  // The fixed seed repeats the same texts on each run with the same standard library. Adding a
  // piece or another draw changes the texts, so a round number from an earlier failure then means
  // a different text.
  std::mt19937 random(20040309);
  for (int round = 0; round < 3000; ++round) {
    std::string text = RandomText(&random);
    for (const char* cycle : {"CYC12", "CYC1", "cyc123"}) {
      // Every third round starts from 0 and the others from 5, so both a zero and a non-zero start
      // meet many texts.
      int iEntry = round % 3 == 0 ? 0 : 5;
      Search plain = RunSearch(text, cycle, iEntry, false);
      Search scanned = RunSearch(text, cycle, iEntry, true);
      // Stops at the first mismatch, since one fault could fail thousands of the 9000 comparisons.
      // The round and cycle in the message are enough to generate the text again.
      ASSERT_EQ(scanned, plain) << "round " << round << " cycle " << cycle;
    }
  }
}

// The whole conversion from a file of every table text, both ways.
TEST_F(ReferenceScanTest, ConversionFromReferenceAgreesBothWays) {
  TempDir dir;
  for (const ScanCase& c : kScanCases) {
    // Each row overwrites the same file, so it must be written before the conversions of that row
    // read it.
    dir.Write("ref.dat", c.text);
    const std::string path = dir.path() + "/ref.dat";
    for (const char* cycle : kCycles) {
      // Plain values, and values as written (a string and a nested call).
      for (const char* values : {"(8,,9)", "(\"A,B\",SIN(1,2),)"}) {
        std::string outcomes[2];
        // Pass 0 runs the library and pass 1 the model, which fixes the order of outcomes.
        for (int model = 0; model < 2; ++model) {
          std::string call = std::string("N10 ") + cycle + values;
          // The conversions get a writable, zero-terminated copy, for example "N10 CYC12(8,,9)".
          // It is built anew in each pass, so a change made to it by the first conversion cannot
          // reach the second.
          std::vector<char> callText(call.begin(), call.end());
          callText.push_back('\0');
          char* result = nullptr;
          // Non-zero starting values tell an output that was left alone from one that was set to
          // 0.
          int iEntry = 7, lineCount = 3;
          StatusCode status = model == 1
                                  ? ModelConvertFromReference(path.c_str(), callText.data(), cycle,
                                                              &result, &iEntry, &lineCount)
                                  : ConvertFromReference(path.c_str(), callText.data(), cycle,
                                                         &result, &iEntry, &lineCount);
          // Joins the four outputs into one string, so a single comparison covers them and a
          // failure prints them together. A null result becomes "(none)", which keeps it apart
          // from an empty text.
          outcomes[model] = std::to_string(status) + " " + std::to_string(iEntry) + " " +
                            std::to_string(lineCount) + " <" + (result ? result : "(none)") + ">";
          // Each result goes back to the side that allocated it, and only after its text was
          // copied into outcomes. A null result is passed on too.
          if (model == 1)
            ModelFreeMem(result);
          else
            FreeMem(result);
        }
        EXPECT_EQ(outcomes[0], outcomes[1]) << c.name << " / " << cycle << values;
      }
    }
  }
}

}  // namespace
}  // namespace torvix
