/*
 * Tests how the names of description files are gathered from the wizard.ini files of the five
 * panel directories. BuildIniFileList reads the [KOV_CycleWizard] section of each file in search
 * order and adds the accepted names to the global IniFileList; the tests read them back by index
 * through GetIniFileName. A list with names is kept and not read again until CleanupAllDllMemory,
 * so a test that changes a file must clean up before it builds anew. Further tests cover odd file
 * contents, the trace lines and failing allocations.
 */
#include "config/ini_file_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/search_order.h"
#include "support/test_support.h"
#include "text/memory.h"
#include "trace/trace.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::LibraryTest;
using testing::PanelFixture;

using Files = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// Ends with its line end, so the rows can append key lines directly.
const char kSection[] = "[KOV_CycleWizard]\n";
// Without a dh.ini the trace file lies in ..\dh\clip.clp below the run
// folder of the fixture.
const char kTraceFile[] = "dh/clip.clp/ums_err.com";

// Returns the names of the list, read through GetIniFileName by index.
Names ListedNames() {
  // The length goes in as the capacity and comes back as the number of characters copied, so it is
  // set afresh for each index. Carried over from "a.ini" it would be 5 and cut the next name to 4
  // characters.
  Names names;
  for (int i = 0; i < IniFileList.count; ++i) {
    char buffer[kIniFileNameCapacity];
    int length = static_cast<int>(kIniFileNameCapacity);
    GetIniFileName(i, buffer, &length);
    names.emplace_back(buffer, static_cast<size_t>(length));
  }
  return names;
}

// Holds the panel directories of one test; the list itself is global and does not belong to the
// fixture.
class IniFileListTest : public LibraryTest {
 protected:
  void WriteAll(const Files& files) {
    for (const auto& file : files) panel_.Write(file.first, file.second);
  }
  PanelFixture panel_;
};

// One row: the files to write, then the status and the names that a single build must give.
struct ListCase {
  const char* name;  // what the row proves
  Files files;
  StatusCode status;
  // Compared with order and spelling; for a repeated name the spelling met first stays.
  Names names;
};

// Prints the row by its name in test failures.
void PrintTo(const ListCase& row, std::ostream* out) { *out << row.name; }

// The longest name that is taken. A longer one is skipped as a whole, not cut.
const std::string k63(63, 'n');
// "INI_" and 59 digits make 63 characters; the row that appends one more digit gets a key of 64,
// which is skipped.
const std::string kKey63 = "INI_" + std::string(59, '1');

// The status tells whether a section with content was met, not whether names were found: lines
// that do not qualify give STATUS_OK and an empty list, while a section with nothing but comments
// gives STATUS_NOT_FOUND. Outer blanks go before length and repetition are judged: the quoted 63
// characters with blanks around them fit and then drop out as a repeat of INI_1. A value of blanks
// in quotes is listed as an empty name, but "" is ignored.
const ListCase kListCases[] = {
    {"SameNameInOtherCaseIsListedOnce",
     {{"user/wizard.ini", std::string(kSection) + "INI_1=a.ini\n"},
      {"oem/wizard.ini", std::string(kSection) + "INI_1=A.INI\nINI_2=b.ini\n"}},
     STATUS_OK,
     {"a.ini", "b.ini"}},
    {"LineOrderNotKeyNumberGivesTheOrder",
     {{"user/wizard.ini", std::string(kSection) + "INI_2 = b.ini\nINI_1 = a.ini\n"}},
     STATUS_OK,
     {"b.ini", "a.ini"}},
    {"AllFiveDirectoriesInSearchOrder",
     {{"kov2/wizard.ini", std::string(kSection) + "INI_1=e.ini\n"},
      {"veltra/wizard.ini", std::string(kSection) + "INI_1=d.ini\n"},
      {"add_on/wizard.ini", std::string(kSection) + "INI_1=c.ini\n"},
      {"oem/wizard.ini", std::string(kSection) + "INI_1=b.ini\n"},
      {"user/wizard.ini", std::string(kSection) + "INI_1=a.ini\n"}},
     STATUS_OK,
     {"a.ini", "b.ini", "c.ini", "d.ini", "e.ini"}},
    {"QuotedValueLosesQuotesAndOuterBlanks",
     {{"user/wizard.ini", std::string(kSection) + "INI_1 = \"  my cycles.ini  \" ; x\n"}},
     STATUS_OK,
     {"my cycles.ini"}},
    {"BlanksBetweenQuotesGiveAnEmptyListedName",
     {{"user/wizard.ini", std::string(kSection) + "INI_1=\"   \"\nINI_2=a.ini\n"}},
     STATUS_OK,
     {"", "a.ini"}},
    {"ValueKeepsTextAfterASecondEquals",
     {{"user/wizard.ini", std::string(kSection) + "INI_1=a=b.ini\n"}},
     STATUS_OK,
     {"a=b.ini"}},
    {"QualifyingKeyForms",
     {{"user/wizard.ini", std::string(kSection) + "INI_07=a.ini\nXINI_5=b.ini\nINI_1=c.ini\n"}},
     STATUS_OK,
     {"a.ini", "b.ini", "c.ini"}},
    {"SameKeyTwiceBothCount",
     {{"user/wizard.ini", std::string(kSection) + "INI_1=a.ini\nINI_1=b.ini\n"}},
     STATUS_OK,
     {"a.ini", "b.ini"}},
    {"NonQualifyingLinesAreIgnoredButTheFileCounts",
     {{"user/wizard.ini", std::string(kSection) +
                              "; INI_1=c.ini\nINI_1\nINI_X=x.ini\nINI_2=\nINI_3=\"\"\n"
                              "INI_=y.ini\nINI_1a=z.ini\nini_1=l.ini\nMY_INI_1=m.ini\n"}},
     STATUS_OK,
     {}},
    {"OnlyTheFirstSectionIsRead",
     {{"user/wizard.ini",
       std::string(kSection) + "INI_1=a.ini\n[Other]\nINI_2=o.ini\n" + kSection + "INI_3=c.ini\n"}},
     STATUS_OK,
     {"a.ini"}},
    {"NoWizardIniAnywhere", {}, STATUS_NOT_FOUND, {}},
    {"WizardWithoutSectionEmptySectionOrLengthZero",
     {{"user/wizard.ini", "[Other]\nINI_1=a.ini\n"},
      {"oem/wizard.ini", std::string(kSection) + "; only a comment\n\n[Next]\n"},
      {"add_on/wizard.ini", ""}},
     STATUS_NOT_FOUND,
     {}},
    {"OneFileWithTheSectionSuffices",
     {{"user/wizard.ini", "[Other]\n"},
      {"kov2/wizard.ini", std::string(kSection) + "INI_1=k.ini\n"}},
     STATUS_OK,
     {"k.ini"}},
    {"KeyOf63CharactersIsTakenKeyOf64Skipped",
     {{"user/wizard.ini", std::string(kSection) + kKey63 + "=a.ini\n" + kKey63 + "1=b.ini\n"}},
     STATUS_OK,
     {"a.ini"}},
    {"NameOf63CharactersIsTakenNameOf64Skipped",
     {{"user/wizard.ini", std::string(kSection) + "INI_1=" + k63 + "\nINI_2=" + k63 +
                              "x\nINI_3=\"  " + k63 + "  \"\n"}},
     STATUS_OK,
     {k63}},
    {"NamesCompareOnTheirWholeText",
     {{"user/wizard.ini",
       std::string(kSection) + "INI_1=" + k63 + "\nINI_2=" + std::string(62, 'n') + "\n"}},
     STATUS_OK,
     {k63, std::string(62, 'n')}},
};

class BuildIniFileListTable : public IniFileListTest,
                              public ::testing::WithParamInterface<ListCase> {};

// Covers the list, the status and the flag after one build from a fresh start.
TEST_P(BuildIniFileListTable, ListsEachFileOnceInTheOrderMet) {
  WriteAll(GetParam().files);
  EXPECT_EQ(BuildIniFileList(), GetParam().status);
  EXPECT_EQ(ListedNames(), GetParam().names);
  // Set after a build without success too, so the flag alone does not say that there are names.
  EXPECT_EQ(FileListReady, 1);
  // The stored index equals the position, so GetIniFileName can be asked for 0 up to count - 1.
  for (int i = 0; i < IniFileList.count; ++i) EXPECT_EQ(IniFileList.entries[i].index, i);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildIniFileListTable, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& row) {
                           // Must differ from row to row, because gtest refuses two tests of the
                           // same name in a suite.
                           return std::string(row.param.name);
                         });

TEST_F(IniFileListTest, BuiltListIsKeptUntilCleanup) {
  panel_.Write("user/wizard.ini", std::string(kSection) + "INI_1=a.ini\n");
  ASSERT_EQ(BuildIniFileList(), STATUS_OK);

  // A kept list reads nothing: the changed file is not seen.
  panel_.Write("user/wizard.ini", std::string(kSection) + "INI_1=new.ini\n");
  EXPECT_EQ(BuildIniFileList(), STATUS_OK);
  EXPECT_EQ(ListedNames(), Names({"a.ini"}));

  // Clears the flag and the list together; the build after it has to read the changed file.
  CleanupAllDllMemory();
  EXPECT_EQ(FileListReady, 0);
  EXPECT_EQ(IniFileList.count, 0);
  EXPECT_EQ(BuildIniFileList(), STATUS_OK);
  EXPECT_EQ(ListedNames(), Names({"new.ini"}));
}

// FileListReady is set after the first build, yet the second one reads again: a list is kept only
// when it holds at least one name.
TEST_F(IniFileListTest, BuildThatFoundNoNamesReadsAgain) {
  panel_.Write("user/wizard.ini", std::string(kSection) + "INI_X=a.ini\n");
  EXPECT_EQ(BuildIniFileList(), STATUS_OK);
  EXPECT_EQ(IniFileList.count, 0);
  panel_.Write("user/wizard.ini", std::string(kSection) + "INI_1=a.ini\n");
  EXPECT_EQ(BuildIniFileList(), STATUS_OK);
  EXPECT_EQ(ListedNames(), Names({"a.ini"}));
}

TEST_F(IniFileListTest, HostileWizardFilesGiveAStatus) {
  struct Case {
    const char* proves;
    std::string text;
    StatusCode status;
    Names names;
  };
  const std::string longLine(100000, 'x');
  // The text ends at its first NUL byte, so a file of NUL bytes has no section, and INI_2 behind
  // three of them is lost. A line that is too long does not spill over: its rest is dropped and
  // INI_2 on the next line is still read.
  const Case cases[] = {
      {"file of NUL bytes only", std::string(4096, '\0'), STATUS_NOT_FOUND, {}},
      {"a NUL byte ends the text",
       std::string(kSection) + "INI_1=a.ini\n" + std::string(3, '\0') + "INI_2=b.ini\n",
       STATUS_OK,
       {"a.ini"}},
      {"one long line without line end", longLine, STATUS_NOT_FOUND, {}},
      {"a long body line loses its end only",
       std::string(kSection) + "INI_1=" + longLine + "\nINI_2=b.ini",
       STATUS_OK,
       {"b.ini"}},
      {"a long value within the line is skipped",
       std::string(kSection) + "INI_1=" + std::string(200, 'v') + "\nINI_2=b.ini",
       STATUS_OK,
       {"b.ini"}},
      {"CR only line ends",
       "[KOV_CycleWizard]\rINI_1=a.ini\rINI_2=b.ini",
       STATUS_OK,
       {"a.ini", "b.ini"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.proves);
    // Without this the list of the round before would be kept and the new file not read.
    CleanupAllDllMemory();
    panel_.Write("user/wizard.ini", row.text);
    EXPECT_EQ(BuildIniFileList(), row.status);
    EXPECT_EQ(ListedNames(), row.names);
  }
}

TEST_F(IniFileListTest, GetIniFileNameCutsToTheCapacityAndMissesUnknownIndexes) {
  ASSERT_EQ(AddIniFileName("cycles.ini"), STATUS_OK);
  char buffer[8] = "unset";
  // The capacity includes the terminator: 6 leaves room for 5 characters, so "cycles.ini" comes
  // back as "cycle" with length 5.
  int length = 6;
  EXPECT_EQ(GetIniFileName(0, buffer, &length), 5);
  EXPECT_STREQ(buffer, "cycle");
  EXPECT_EQ(length, 5);

  length = 8;
  // The list has one entry, so index 1 is the first that misses; the length is set to 0.
  EXPECT_EQ(GetIniFileName(1, buffer, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(buffer, "cycle") << "a missing entry leaves the buffer";

  length = 0;
  // Entry 0 exists here, so the 0 comes from the missing room and not from the index.
  EXPECT_EQ(GetIniFileName(0, buffer, &length), 0) << "no room for a terminator";
  EXPECT_STREQ(buffer, "cycle");
}

TEST_F(IniFileListTest, TraceShowsEveryFileAndEveryAcceptedLine) {
  panel_.Write(kTraceFile, "");
  ASSERT_EQ(StartTrace(ReadDataRoot), 1);
  const std::string banner = panel_.Read(kTraceFile);
  // The five directories cover the different outcomes: names in user and oem, another section in
  // add_on, an empty file in veltra and no file in kov2.
  panel_.Write("user/wizard.ini", std::string(kSection) + "INI_1=a.ini\nINI_X=x.ini\n");
  panel_.Write("oem/wizard.ini", std::string(kSection) + "INI_1=A.INI\nINI_2=b.ini\n");
  panel_.Write("add_on/wizard.ini", "[Other]\n");
  panel_.Write("veltra/wizard.ini", "");

  ASSERT_EQ(BuildIniFileList(), STATUS_OK);
  // A line tells that a name was accepted from a file, not that it was added: A.INI is reported
  // although a.ini is already listed. The key INI_X leaves no line. An empty file is reported like
  // one without the section.
  EXPECT_EQ(panel_.Read(kTraceFile),
            banner +
                "..\\user\\wizard.ini Datei -> gefunden a.ini\n"
                "..\\oem\\wizard.ini Datei -> gefunden A.INI\n"
                "..\\oem\\wizard.ini Datei -> gefunden b.ini\n"
                "..\\add_on\\wizard.ini Section [KOV_CycleWizard] nicht gefunden\n"
                "..\\veltra\\wizard.ini Section [KOV_CycleWizard] nicht gefunden\n"
                "..\\kov2\\wizard.ini Datei -> nicht gefunden\n");

  // A kept list writes nothing.
  const std::string before = panel_.Read(kTraceFile);
  EXPECT_EQ(BuildIniFileList(), STATUS_OK);
  EXPECT_EQ(panel_.Read(kTraceFile), before);
}

// Every allocation of a build fails once, in turn.  A build either gives
// the whole list or reports 837 with no list kept, so that the next build
// reads afresh; nothing is left allocated.
TEST_F(IniFileListTest, EveryAllocationFailureLeavesNoPartialList) {
  panel_.Write("user/wizard.ini", std::string(kSection) + "INI_1=a.ini\nINI_2=b.ini\n");
  panel_.Write("oem/wizard.ini", std::string(kSection) + "INI_1=c.ini\n");
  // Three names from two files, so that a failure can strike when part of the list is already
  // built.
  const Names whole = {"a.ini", "b.ini", "c.ini"};
  const long before = AllocationFailureSeam::LiveBlocks();
  for (AllocationFailureDriver failing; failing.Next();) {
    SCOPED_TRACE("allocation " + std::to_string(failing.k()) + " fails");
    CleanupAllDllMemory();
    StatusCode status = STATUS_OK;
    bool injected = failing.Run([&] { status = BuildIniFileList(); });
    // The build ran through before the chosen allocation came up, so all of them have been tried.
    if (!injected) {
      EXPECT_EQ(status, STATUS_OK);
      EXPECT_EQ(ListedNames(), whole);
      break;
    }
    // A build may succeed although an allocation failed, but then no name may be missing.
    if (status == STATUS_OK) {
      EXPECT_EQ(ListedNames(), whole);
    } else {
      EXPECT_EQ(status, STATUS_NO_MEMORY);
      EXPECT_EQ(IniFileList.count, 0) << "an empty list is read again by the next build";
    }
    // Runs without a cleanup in between, so leftovers of the failed build would show up as missing
    // or extra names.
    EXPECT_EQ(BuildIniFileList(), STATUS_OK);
    EXPECT_EQ(ListedNames(), whole) << "the build after the failed one";
    // Frees the list first; only then can the number of live blocks match the one taken at the
    // start.
    CleanupAllDllMemory();
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
    // Ends the loop after the first bad round, so that one fault is not reported again for each
    // later allocation.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace torvix
