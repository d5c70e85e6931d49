/*
 * Checks two ways of reading INI text: ReadIniValue, which copies one key's value into the
 * caller's buffer, and ReadIniSectionBody, which hands back a section's lines as one allocated
 * string. Rule tables drive one parameterized test each, where a row supplies the text, the names
 * asked for and the expected outcome. Single tests cover what a row can't express, such as size
 * limits, bad arguments, files and the header line told to an observer. Outputs are preset before
 * the calls, so a failed lookup can also be shown to have left them alone. The allocation tests
 * repeat a call with a later request failing each round and compare the count of live blocks with
 * the count taken beforehand.
 */
#include "config/ini_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "config/section_index.h"
#include "support/test_support.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::LibraryTest;
using testing::TempDir;

// Preset for status variables: a status that still equals it after a call shows that the call
// reported none.
constexpr StatusCode kUntouched = 4711;

struct ValueCase {
  const char* name;  // what the row proves
  std::string text;
  const char* section;
  const char* key;
  StatusCode status;  // expected status
  const char* value;  // expected value, null when not found
};

// Prints the row by its name in test failures.
void PrintTo(const ValueCase& row, std::ostream* out) { *out << row.name; }

// The expected status tells two failures apart. STATUS_NOT_FOUND means that no header matched the
// wanted section, while STATUS_DESCRIPTION_FAULTY means that the section was there but gave no
// usable value for the key. The first line naming the key decides: in "[A]\nk=\nk=1\n" the empty
// first value ends the search, and k=1 is not used. In "k;x=1" the semicolon belongs to the key,
// so that line does not name k and the search goes on to k=2.
const ValueCase kValueCases[] = {
    {"HeaderWithBlanksLowerCaseAndComment", "[ cyc12 ] ; mill\nMname=m1\n", "CYC12", "Mname",
     STATUS_OK, "m1"},
    {"HeaderWithoutClosingBracket", "[cyc12\nMname=m1\n", "CYC12", "Mname", STATUS_OK, "m1"},
    {"WantedSectionWithTrailingBlank", "[CYC12]\nMname=m1\n", "CYC12 ", "Mname", STATUS_NOT_FOUND,
     nullptr},
    {"WantedKeyWithTrailingBlank", "[CYC12]\nMname=m1\n", "CYC12", "Mname ",
     STATUS_DESCRIPTION_FAULTY, nullptr},
    {"HeaderIsNotMatchedByPrefix", "[CYC123]\nk=1\n", "CYC12", "k", STATUS_NOT_FOUND, nullptr},
    {"KeyCaseAndBlanksAroundEquals", "[A]\n   mNAME   =   v w  \n", "A", "Mname", STATUS_OK, "v w"},
    {"KeyBeforeAnySectionIsIgnored", "k=0\n[A]\nk=1\n", "A", "k", STATUS_OK, "1"},
    {"OnlyFirstOfTwoSectionsIsSearched", "[A]\nx=1\n[A]\nk=2\n", "A", "k",
     STATUS_DESCRIPTION_FAULTY, nullptr},
    {"KeyLineWithoutEqualsEndsSearch", "[A]\n k \nk=1\n", "A", "k", STATUS_DESCRIPTION_FAULTY,
     nullptr},
    {"FirstEmptyValueDecides", "[A]\nk=\nk=1\n", "A", "k", STATUS_DESCRIPTION_FAULTY, nullptr},
    {"BlankValueIsNotUsable", "[A]\nk=  \t\n", "A", "k", STATUS_DESCRIPTION_FAULTY, nullptr},
    {"QuotedValueWithComment", "[A]\nk = \" a b \" ; note\n", "A", "k", STATUS_OK, " a b "},
    {"TwoQuotesOnlyAreNotUsable", "[A]\nk=\"\"\n", "A", "k", STATUS_DESCRIPTION_FAULTY, nullptr},
    {"EmbeddedQuoteCutsValue", "[A]\nk=ab\"cd\n", "A", "k", STATUS_OK, "ab"},
    {"UnclosedQuoteRunsToLineEnd", "[A]\nk=\"abc\n", "A", "k", STATUS_OK, "abc"},
    {"UnquotedValueKeepsEqualsAndSemicolon", "[A]\nk=a=b;c\n", "A", "k", STATUS_OK, "a=b;c"},
    {"CommentLineIsSkipped", "[A]\n;k=1\n  ; k=2\nk=3\n", "A", "k", STATUS_OK, "3"},
    {"SemicolonInsideKeyPartIsData", "[A]\nk;x=1\nk=2\n", "A", "k", STATUS_OK, "2"},
    {"EmptyLinesInsideSectionAreSkipped", "[A]\n\n   \n\nk=1", "A", "k", STATUS_OK, "1"},
    {"NextSectionEndsSearch", "[A]\nx=1\n[B]\nk=1\n", "A", "k", STATUS_DESCRIPTION_FAULTY, nullptr},
    {"BareBracketIsASectionEnd", "[A]\n[\nk=1\n", "A", "k", STATUS_DESCRIPTION_FAULTY, nullptr},
    {"SecondSectionFoundPastFirst", "[B]\nk=0\n[A]\nk=1\n", "A", "k", STATUS_OK, "1"},
    {"NoSectionInText", "k=1\n", "A", "k", STATUS_NOT_FOUND, nullptr},
    {"EmptyText", "", "A", "k", STATUS_NOT_FOUND, nullptr},
    {"CrLfLineEnds", "[A]\r\nj=0\r\nk=1\r\n", "A", "k", STATUS_OK, "1"},
    {"LfCrLineEnds", "[A]\n\rj=0\n\rk=1\n\r", "A", "k", STATUS_OK, "1"},
    {"CrOnlyLineEnds", "[A]\rk=1\r", "A", "k", STATUS_OK, "1"},
    {"BytesAboveAsciiKept", "[\xC4nd]\nk=\xE4\xFC x\n", "\xC4ND", "k", STATUS_OK, "\xE4\xFC x"},
    {"HighByteHasNoCase", "[\xE4]\nk=1\n", "\xC4", "k", STATUS_NOT_FOUND, nullptr},
};

class ReadIniValueTable : public LibraryTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ReadIniValueTable, FromHeldText) {
  const ValueCase& c = GetParam();
  StatusCode status = kUntouched;
  char result[256];
  // Rows without a value expect this text afterwards, which shows that a failed lookup does not
  // even empty the buffer.
  std::strcpy(result, "before");
  std::string held = c.text;
  // With text supplied, "held.ini" needs no file behind it, but the path must still be neither
  // null nor empty or the call is rejected as an invalid argument.
  int found = ReadIniValue(&status, c.section, c.key, result, 256, "held.ini", held.c_str());
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(found != 0, c.value != nullptr);
  EXPECT_STREQ(result, c.value != nullptr ? c.value : "before");
  EXPECT_EQ(held, c.text) << "the caller's text is never changed";
}

// The row name becomes part of the test name, so it must be unique within the table and made of
// letters and digits; GoogleTest rejects blanks and duplicates.
INSTANTIATE_TEST_SUITE_P(Rules, ReadIniValueTable, ::testing::ValuesIn(kValueCases),
                         [](const auto& row) { return std::string(row.param.name); });

class ReadIniValueTest : public LibraryTest {
 protected:
  // Runs the lookup of k in [A] over text with the given capacity.
  int Lookup(const std::string& text, char* result, int capacity, StatusCode* status) {
    return ReadIniValue(status, "A", "k", result, capacity, "held.ini", text.c_str());
  }
};

TEST_F(ReadIniValueTest, ValueIsCutAtCapacity) {
  // The buffer is larger than the stated capacity and holds no terminator, so it reads as a string
  // of 255 characters only if the call itself writes the NUL at index 255.
  std::vector<char> result(300, 'x');
  StatusCode status = kUntouched;
  ASSERT_NE(Lookup("[A]\nk=" + std::string(300, 'v'), result.data(), 256, &status), 0);
  EXPECT_EQ(status, STATUS_OK);
  EXPECT_EQ(std::string(result.data()), std::string(255, 'v'));

  // The boundary from the other side: 255 characters and the NUL fill the capacity of 256 exactly,
  // so nothing is cut.
  ASSERT_NE(Lookup("[A]\nk=" + std::string(255, 'w'), result.data(), 256, &status), 0);
  EXPECT_EQ(std::string(result.data()), std::string(255, 'w'));

  // A capacity of 1 has room for the terminator alone. The lookup still counts as found, so a
  // caller can't take a non-zero result to mean a non-empty string.
  char one[1] = {'x'};
  ASSERT_NE(Lookup("[A]\nk=abc", one, 1, &status), 0);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(ReadIniValueTest, LongLinesAreCutAndTheirRestSkipped) {
  char result[64] = "before";
  StatusCode status = kUntouched;
  // The "=" stands beyond the 511th character: the key line has no "=".
  EXPECT_EQ(Lookup("[A]\nk" + std::string(520, ' ') + "=v\nk=1\n", result, 64, &status), 0);
  // The section was found and the cut line still names k, so it decides the search and the usable
  // k=1 below it is not reached.
  EXPECT_EQ(status, STATUS_DESCRIPTION_FAULTY);
  // The rest of a cut line is not read as a line of its own.
  EXPECT_EQ(Lookup("[A]\nx=" + std::string(600, 'a') + "\nk=1\n", result, 64, &status), 1);
  EXPECT_STREQ(result, "1");
  // Without the line break, k=1 belongs to the tail of the x line. That line has 605 characters,
  // and what follows the 511th is dropped up to the line end, so no k line remains.
  EXPECT_EQ(Lookup("[A]\nx=" + std::string(600, 'a') + "k=1\n", result, 64, &status), 0);
  EXPECT_EQ(status, STATUS_DESCRIPTION_FAULTY);
  // A header longer than a line is cut as well: its name is the first 510
  // characters after the "[".
  std::string longName(700, 'S');
  EXPECT_EQ(ReadIniValue(&status, longName.c_str(), "k", result, 64, "held.ini",
                         ("[" + longName + "]\nk=1\n").c_str()),
            0);
  EXPECT_EQ(status, STATUS_NOT_FOUND);
  // The cut also removes the closing bracket. The header still counts, as a header without one
  // does in the table, and a wanted name of exactly 510 characters matches it.
  EXPECT_EQ(ReadIniValue(&status, std::string(510, 'S').c_str(), "k", result, 64, "held.ini",
                         ("[" + longName + "]\nk=2\n").c_str()),
            1);
  EXPECT_STREQ(result, "2");
}

TEST_F(ReadIniValueTest, InvalidArgumentsChangeNothing) {
  char result[16] = "before";
  StatusCode status = kUntouched;
  // This text holds a good value for k in A, so each 0 below comes from the one argument spoiled
  // in that call and not from a failed search.
  const char* text = "[A]\nk=1\n";
  EXPECT_EQ(ReadIniValue(&status, "A", "k", result, 0, "p", text), 0);
  EXPECT_EQ(ReadIniValue(&status, nullptr, "k", result, 16, "p", text), 0);
  EXPECT_EQ(ReadIniValue(&status, "", "k", result, 16, "p", text), 0);
  EXPECT_EQ(ReadIniValue(&status, "A", nullptr, result, 16, "p", text), 0);
  EXPECT_EQ(ReadIniValue(&status, "A", "", result, 16, "p", text), 0);
  EXPECT_EQ(ReadIniValue(&status, "A", "k", nullptr, 16, "p", text), 0);
  EXPECT_EQ(ReadIniValue(&status, "A", "k", result, 16, nullptr, text), 0);
  EXPECT_EQ(ReadIniValue(&status, "A", "k", result, 16, "", text), 0);
  EXPECT_EQ(ReadIniValue(nullptr, "A", "k", result, 16, "p", text), 0);
  EXPECT_EQ(status, kUntouched);
  EXPECT_STREQ(result, "before");
}

TEST_F(ReadIniValueTest, ReadsFileWhenNoTextIsGiven) {
  TempDir dir;
  // The value mixes several rules: names match without regard to case, blanks around the equals
  // sign and after the closing quote are dropped, and the blank inside the quotes stays.
  dir.Write("crlf.ini", "; panel\r\n[DHSTART]\r\n  KovHome = \"C:\\data dir\" \r\n");
  dir.Write("empty.ini", "");
  char result[64] = "before";
  StatusCode status = kUntouched;
  EXPECT_EQ(ReadIniValue(&status, "dhstart", "kovhome", result, 64,
                         (dir.path() + "/crlf.ini").c_str(), nullptr),
            1);
  EXPECT_EQ(status, STATUS_OK);
  EXPECT_STREQ(result, "C:\\data dir");

  // Missing and empty files yield no text: status and result stay.
  std::strcpy(result, "before");
  for (const char* name : {"/missing.ini", "/empty.ini"}) {
    // Set again for each file, so that a status written for the first name can't be mistaken for
    // one written for the second.
    status = kUntouched;
    EXPECT_EQ(ReadIniValue(&status, "DHSTART", "kovhome", result, 64, (dir.path() + name).c_str(),
                           nullptr),
              0);
    EXPECT_EQ(status, kUntouched) << name;
    EXPECT_STREQ(result, "before");
  }
}

TEST_F(ReadIniValueTest, EveryFailedAllocationGivesNoMemoryAndReleasesAll) {
  TempDir dir;
  dir.Write("a.ini", "[A]\nk=1\n");
  std::string path = dir.path() + "/a.ini";
  // Taken once the folder and path exist; every later count must return to it, whether the lookup
  // failed or succeeded.
  long baseline = AllocationFailureSeam::LiveBlocks();
  // The first request is the file text, then the four work buffers.
  for (AllocationFailureDriver failing; failing.Next();) {
    const long k = failing.k();
    // Fresh outputs in each round keep a value left by an earlier round from passing as this
    // round's result.
    char result[16] = "before";
    StatusCode status = kUntouched;
    int found = 0;
    failing.Run(
        [&] { found = ReadIniValue(&status, "A", "k", result, 16, path.c_str(), nullptr); });
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline) << "k=" << k;
    if (found != 0) {
      // Five requests are made, so rounds 1 to 5 each lose one of them and round 6 is the first in
      // which nothing fails. A change in the number of buffers changes this figure.
      EXPECT_EQ(k, 6) << "file text and four work buffers";
      EXPECT_STREQ(result, "1");
      break;
    }
    EXPECT_EQ(status, STATUS_NO_MEMORY) << "k=" << k;
    EXPECT_STREQ(result, "before");
    // Ends the loop if the lookup never succeeds, as the only other way out of the body is the
    // break above.
    ASSERT_LT(k, 20);
  }
}

TEST_F(ReadIniValueTest, HeldTextSurvivesFailedAllocation) {
  std::string held = "[A]\nk=1\n";
  // Held text needs no file buffer, so the first request to fail here is already one for a work
  // buffer.
  AllocationFailureSeam::FailAt(1);
  char result[16] = "before";
  StatusCode status = kUntouched;
  EXPECT_EQ(ReadIniValue(&status, "A", "k", result, 16, "held.ini", held.c_str()), 0);
  EXPECT_EQ(status, STATUS_NO_MEMORY);
  EXPECT_EQ(held, "[A]\nk=1\n");
}

struct BodyCase {
  const char* name;  // what the row proves
  std::string file;
  const char* section;
  const char* body;  // expected body, null when the result is false
};

// Prints the row by its name in test failures.
void PrintTo(const BodyCase& row, std::ostream* out) { *out << row.name; }

// Kept lines are trimmed at both ends only, and each is closed with a single "\n" whatever ended
// it in the file: "   INI_1 = a.ini  " becomes "INI_1 = a.ini\n", and a last line "y=2" without a
// line end gains one. A section that yields no line gives false, just as a missing section does,
// so callers can't tell the two apart.
const BodyCase kBodyCases[] = {
    {"TrimmedLinesWithoutCommentsAndEmptyLines",
     "[KOV_CycleWizard]\n   INI_1 = a.ini  \n; old\n\nINI_2=b.ini\n", "kov_cyclewizard",
     "INI_1 = a.ini\nINI_2=b.ini\n"},
    {"LineWithoutEqualsIsCollected", "[S]\nplain words\n", "S", "plain words\n"},
    {"LastLineAtEndOfTextIsCollected", "[S]\nx=1\ny=2", "S", "x=1\ny=2\n"},
    {"NextSectionStopsCollection", "[S]\nx=1\n[T]\ny=2\n", "S", "x=1\n"},
    {"OnlyFirstOfTwoSections", "[S]\nx=1\n[S]\ny=2\n", "S", "x=1\n"},
    {"CommentsAndEmptyLinesOnly", "[S]\n; a\n\n  \n;b\n[T]\nx=1\n", "S", nullptr},
    {"EmptySectionAtEnd", "x=1\n[S]\n", "S", nullptr},
    {"NoSuchSection", "[T]\nx=1\n", "S", nullptr},
    {"CrLfLineEnds", "[S]\r\nx=1\r\ny=2\r\n", "S", "x=1\ny=2\n"},
    {"WantedNameWithTrailingBlank", "[S]\nx=1\n", "S ", nullptr},
};

// A lookup through the section index tells an observer the same header
// line as the scan from the top does, whatever ends the lines.
TEST_F(ReadIniValueTest, AnIndexedLookupTellsTheHeaderLineTheScanFinds) {
  // The rows vary what stands before and after the header. In the last one, the cut header's name
  // is 510 letters long and must not be taken for S, so the [S] on the next line is the one to
  // report.
  const std::string rows[] = {
      "[A]\nk=1\n[S]\nk=2\n",
      "x\r\n[S]\r\nk=2\r\n",
      "x\r[S]\rk=2\r",
      "x\n\r[S]\n\rk=2",
      "[S]\nk=2",
      "x\n[S]",
      "\r\n\r\n  [S] \r\nk=2",
      "x\n[" + std::string(600, 'S') + "\n[S]\r\r\nk=2",
  };
  // The lambda captures nothing; context carries the address of the pointer to fill. If more than
  // one header is reported, the last one stays.
  const auto seeHeader = [](void* context, const WalkReport& report) {
    if (report.step == WalkStep::kSectionHeader) *static_cast<const char**>(context) = report.at;
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    SectionIndex index{0, nullptr, 0, nullptr, nullptr, 0, 0};
    ASSERT_EQ(BuildSectionIndex(text.c_str(), &index), STATUS_OK);
    const char* scanned = nullptr;
    const char* indexed = nullptr;
    char value[64];
    StatusCode status = STATUS_OK;
    {
      WalkObserverScope observer(seeHeader, &scanned);
      // Value and status go unchecked on purpose: in "x\n[S]" there is no k to find, yet the
      // header must still be reported.
      ReadIniValue(&status, "S", "k", value, sizeof value, "t.ini", text.c_str());
    }
    {
      // The braces end the first observer before this one starts, so the two lookups report into
      // separate pointers.
      WalkObserverScope observer(seeHeader, &indexed);
      ReadIniValue(&status, "S", "k", value, sizeof value, "t.ini", text.c_str(), &index);
    }
    // Without this check, two lookups that both reported nothing would compare as equal.
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(indexed - text.c_str(), scanned - text.c_str());
    ReleaseSectionIndex(&index);
  }
}

class ReadIniSectionBodyTable : public LibraryTest,
                                public ::testing::WithParamInterface<BodyCase> {};

TEST_P(ReadIniSectionBodyTable, FromFile) {
  const BodyCase& c = GetParam();
  TempDir dir;
  dir.Write("w.ini", c.file);
  char* body = nullptr;
  bool ok = ReadIniSectionBody(c.section, &body, (dir.path() + "/w.ini").c_str());
  ASSERT_EQ(ok, c.body != nullptr);
  if (ok) {
    EXPECT_STREQ(body, c.body);
    // On success the body belongs to the caller, who must release it with FreeMem.
    FreeMem(body);
  } else {
    EXPECT_EQ(body, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, ReadIniSectionBodyTable, ::testing::ValuesIn(kBodyCases),
                         [](const auto& row) { return std::string(row.param.name); });

class ReadIniSectionBodyTest : public LibraryTest {};

// The 200 numbered lines add up to 3780 characters, so the body far outgrows any one line. The
// line limit is 255 here, not the 511 that apply to ReadIniValue.
TEST_F(ReadIniSectionBodyTest, LongBodyAndLongLines) {
  TempDir dir;
  std::string file = "[S]\n", expected;
  for (int i = 0; i < 200; ++i) {
    std::string line = "INI_" + std::to_string(i) + "=file" + std::to_string(i) + ".ini";
    file += line + "\n";
    expected += line + "\n";
  }
  // A line over 255 characters is cut to 255, and its rest is dropped.
  file += std::string(300, 'L') + "\n";
  expected += std::string(255, 'L') + "\n";
  dir.Write("w.ini", file);
  char* body = nullptr;
  ASSERT_TRUE(ReadIniSectionBody("S", &body, (dir.path() + "/w.ini").c_str()));
  EXPECT_EQ(std::string(body), expected);
  FreeMem(body);
}

TEST_F(ReadIniSectionBodyTest, MissingOrEmptyFileAndBadArguments) {
  TempDir dir;
  dir.Write("empty.ini", "");
  // Shared by all the calls below, so the one check at the end shows that none of them left a
  // pointer behind.
  char* body = nullptr;
  EXPECT_FALSE(ReadIniSectionBody("S", &body, (dir.path() + "/missing.ini").c_str()));
  EXPECT_FALSE(ReadIniSectionBody("S", &body, (dir.path() + "/empty.ini").c_str()));
  EXPECT_FALSE(ReadIniSectionBody("", &body, (dir.path() + "/empty.ini").c_str()));
  EXPECT_FALSE(ReadIniSectionBody(nullptr, &body, "x"));
  EXPECT_FALSE(ReadIniSectionBody("S", &body, ""));
  EXPECT_FALSE(ReadIniSectionBody("S", nullptr, "x"));
  EXPECT_EQ(body, nullptr);
}

TEST_F(ReadIniSectionBodyTest, EveryFailedAllocationGivesFalseAndReleasesAll) {
  TempDir dir;
  std::string file = "[S]\n";
  for (int i = 0; i < 60; ++i) file += "INI_" + std::to_string(i) + "=cycles.ini\n";
  dir.Write("w.ini", file);
  std::string path = dir.path() + "/w.ini";
  long baseline = AllocationFailureSeam::LiveBlocks();
  for (AllocationFailureDriver failing; failing.Next();) {
    const long k = failing.k();
    char* body = nullptr;
    bool ok = false;
    failing.Run([&] { ok = ReadIniSectionBody("S", &body, path.c_str()); });
    if (ok) {
      EXPECT_GT(k, 5) << "the body had to grow";
      // Every line after the header is already trimmed and closed with "\n", so the body is the
      // file without the 4 characters of "[S]\n": 1074 - 4 = 1070.
      EXPECT_EQ(TextLength(body), file.size() - 4);
      // The body is itself a live block, so it has to go before the count can match the baseline.
      FreeMem(body);
      EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline);
      break;
    }
    // A failure while the body is growing must release the part collected so far and leave the
    // caller's pointer null, as the caller gets only false and has nothing to free.
    EXPECT_EQ(body, nullptr) << "k=" << k;
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline) << "k=" << k;
    ASSERT_LT(k, 30);
  }
}

}  // namespace
}  // namespace torvix
