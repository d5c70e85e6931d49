/*
 * Checks how a cycle's description is looked up in the listed files and in which copy of a file
 * the search ends. The table test writes files into the fixture's directories, lists their names,
 * fills a Record through FindCycleDescription and compares it as one text, then repeats the search
 * over the cached copies. The other tests cover integer parsing, cache order and lifetime, trace
 * output and failing allocations. They share the global DescriptionFileCache: once a lookup has
 * filled it, later file changes stay unseen until CleanupAllDllMemory, after which the tests list
 * the names again.
 */
#include "config/description_lookup.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/description_fields.h"
#include "config/ini_file_list.h"
#include "config/search_order.h"
#include "support/test_support.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"
#include "trace/trace.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::LibraryTest;
using testing::PanelFixture;

using Files = std::vector<std::pair<std::string, std::string>>;

// Without a dh.ini the trace file lies in ..\dh\clip.clp below the run
// folder of the fixture.
const char kTraceFile[] = "dh/clip.clp/ums_err.com";

// A complete description of CYC12 with the given mask name.
std::string Complete(const std::string& mname) {
  // All eight keys are present, so nothing in a record is left at its start value. With "OEM" as
  // the name, Show() gives "G17 G90|OEM|masks|cyc.com|OUT1|2|4|1".
  return "[CYC12]\nString=G17 G90\nMname=" + mname +
         "\nDir=masks\nDname=cyc.com\nOutput=OUT1\nVersion=2\nAnzp=4\nCode_typ=1\n";
}

// A record with its own field buffers, empty, and the integers 0.
struct Record {
  char String[kStringCapacity] = {};
  char Mname[kMnameCapacity] = {};
  char Dir[kDirCapacity] = {};
  char Dname[kDnameCapacity] = {};
  char Output[kOutputCapacity] = {};
  // Points into the arrays above, so a copied Record would still refer to the buffers of the
  // original. The tests pass only the address of this member to the lookup.
  CycleDescription fields{String, Mname, Dir, Dname, Output, 0, 0, 0};
};

// The record's content as one comparable text.
std::string Show(const Record& r) {
  // The order is String, Mname, Dir, Dname, Output, Version, Anzp, Code_typ. The expected texts of
  // the table depend on it.
  return std::string(r.String) + "|" + r.Mname + "|" + r.Dir + "|" + r.Dname + "|" + r.Output +
         "|" + std::to_string(r.fields.Version) + "|" + std::to_string(r.fields.Anzp) + "|" +
         std::to_string(r.fields.Code_typ);
}

class DescriptionLookupTest : public LibraryTest {
 protected:
  void WriteAll(const Files& files) {
    for (const auto& file : files) panel_.Write(file.first, file.second);
  }
  // Lists the names as wizard.ini would.
  static void List(const std::vector<std::string>& names) {
    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper, not the
    // calling test.
    for (const auto& name : names) ASSERT_EQ(AddIniFileName(name.c_str()), STATUS_OK);
  }
  PanelFixture panel_;
};

// The record is compared after failures too, because values read before the fault stay in it.
struct LookupCase {
  const char* name;  // what the row proves
  Files files;
  std::vector<std::string> listed;
  const char* cycle;
  const char* file;  // the listed name asked for
  StatusCode status;
  std::string record;  // Show() of the record afterwards
};

// Prints the row by its name in test failures.
void PrintTo(const LookupCase& row, std::ostream* out) { *out << row.name; }

// Five empty texts and three zeros: a record that no key has touched. This constant and k127 must
// stand before the table, whose dynamic initialization in the same file copies them.
const std::string kEmpty = "|||||0|0|0";
// The longest text the rows accept for Mname, Dir, Dname and Output; rows that append one
// character reach 128 and are refused.
const std::string k127(127, 'm');

// A copy without the section passes the search on, while a copy with it ends the search even when
// faulty. Reading stops at the first missing or refused required key: the incomplete user copy
// lacks Dname, so the record ends as "U text|MU|DU|||0|0|0" although Output=OU and Anzp=3 are in
// the file. Version is read before Anzp, hence the 3 in the row without Anzp. An overlong String
// is cut to 255 characters, whereas the other four texts are refused when too long. The last row
// also shows that a lone carriage return ends a line.
const LookupCase kLookupCases[] = {
    {"UserCopyWithoutSectionLetsOemCopyDecide",
     {{"user/cycles.ini", "[OTHER]\nMname=X\n"}, {"oem/cycles.ini", Complete("OEM")}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_OK,
     "G17 G90|OEM|masks|cyc.com|OUT1|2|4|1"},
    {"IncompleteUserCopyDecidesWithItsValues",
     {{"user/cycles.ini", "[CYC12]\nString=U text\nMname=MU\nDir=DU\nOutput=OU\nAnzp=3\n"},
      {"oem/cycles.ini", Complete("OEM")}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     "U text|MU|DU|||0|0|0"},
    {"OptionalKeysAbsentKeepTheCallersValues",
     {{"add_on/cycles.ini", "[CYC12]\nMname=M\nDir=D\nDname=F\nOutput=O\nAnzp=2\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_OK,
     "|M|D|F|O|0|2|0"},
    {"SectionWithoutMnameIsFaulty",
     {{"user/cycles.ini", "[CYC12]\nDir=D\nDname=F\nOutput=O\nAnzp=2\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     kEmpty},
    {"MissingAnzpIsFaulty",
     {{"user/cycles.ini", "[CYC12]\nMname=M\nDir=D\nDname=F\nOutput=O\nVersion=3\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     "|M|D|F|O|3|0|0"},
    {"CycleNameAndFileNameMatchInAnyCase",
     {{"kov2/Cycles.INI", Complete("K")}},
     {"Cycles.INI"},
     "cyc12",
     "cycles.ini",
     STATUS_OK,
     "G17 G90|K|masks|cyc.com|OUT1|2|4|1"},
    {"OnlyTheAskedFileIsSearched",
     {{"user/cycles.ini", "[OTHER]\nMname=X\n"}, {"user/more.ini", Complete("MORE")}},
     {"cycles.ini", "more.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_NOT_FOUND,
     kEmpty},
    {"TheOtherListedFileFindsIt",
     {{"user/cycles.ini", "[OTHER]\nMname=X\n"}, {"user/more.ini", Complete("MORE")}},
     {"cycles.ini", "more.ini"},
     "CYC12",
     "more.ini",
     STATUS_OK,
     "G17 G90|MORE|masks|cyc.com|OUT1|2|4|1"},
    {"ListedFileInNoDirectory",
     {{"user/cycles.ini", Complete("U")}},
     {"cycles.ini", "absent.ini"},
     "CYC12",
     "absent.ini",
     STATUS_FILE_NOT_FOUND,
     kEmpty},
    {"FileOfLengthZeroIsNotCached",
     {{"user/cycles.ini", ""}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_FILE_NOT_FOUND,
     kEmpty},
    {"ListedNameWithSlashIsFound",
     {{"oem/sub/c.ini", Complete("SUB")}},
     {"sub/c.ini"},
     "CYC12",
     "sub/c.ini",
     STATUS_OK,
     "G17 G90|SUB|masks|cyc.com|OUT1|2|4|1"},
    {"ListedNameWithBackslashNeverMatches",
     {{"oem/sub/c.ini", Complete("SUB")}},
     {"sub\\c.ini"},
     "CYC12",
     "sub\\c.ini",
     STATUS_FILE_NOT_FOUND,
     kEmpty},
    {"FieldsOf127CharactersFit",
     {{"user/cycles.ini", "[CYC12]\nMname=" + k127 + "\nDir=" + k127 + "\nDname=" + k127 +
                              "\nOutput=" + k127 + "\nString=" + std::string(255, 's') +
                              "\nAnzp=1\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_OK,
     std::string(255, 's') + "|" + k127 + "|" + k127 + "|" + k127 + "|" + k127 + "|0|1|0"},
    {"MnameOf128CharactersIsRefused",
     {{"user/cycles.ini", "[CYC12]\nMname=" + k127 + "m\nDir=D\nDname=F\nOutput=O\nAnzp=1\n"},
      {"oem/cycles.ini", Complete("OEM")}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     kEmpty},
    {"DirOf128CharactersIsRefused",
     {{"user/cycles.ini", "[CYC12]\nMname=M\nDir=" + k127 + "d\nDname=F\nOutput=O\nAnzp=1\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     "|M||||0|0|0"},
    {"DnameOf128CharactersIsRefused",
     {{"user/cycles.ini", "[CYC12]\nMname=M\nDir=D\nDname=" + k127 + "f\nOutput=O\nAnzp=1\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     "|M|D|||0|0|0"},
    {"OutputOf300CharactersIsRefused",
     {{"user/cycles.ini",
       "[CYC12]\nMname=M\nDir=D\nDname=F\nOutput=" + std::string(300, 'o') + "\nAnzp=1\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     "|M|D|F||0|0|0"},
    {"FileOfNulBytes",
     {{"user/cycles.ini", std::string(5000, '\0')}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_NOT_FOUND,
     kEmpty},
    {"NulByteHidesTheKeysAfterIt",
     {{"user/cycles.ini", "[CYC12]\nMname=M\n" + std::string(1, '\0') + "Dir=D\n"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     "|M||||0|0|0"},
    {"OneLongLineWithoutLineEnd",
     {{"user/cycles.ini", "[CYC12]" + std::string(200000, 'x')}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_DESCRIPTION_FAULTY,
     kEmpty},
    {"LongLinesAreCutAndTheRestIsRead",
     {{"user/cycles.ini", "[CYC12]\nString=" + std::string(100000, 's') +
                              "\rMname=M\rDir=D\rDname=F\rOutput=O\rAnzp=1"}},
     {"cycles.ini"},
     "CYC12",
     "cycles.ini",
     STATUS_OK,
     std::string(255, 's') + "|M|D|F|O|0|1|0"},
};

class FindCycleDescriptionTable : public DescriptionLookupTest,
                                  public ::testing::WithParamInterface<LookupCase> {};

// Runs each row twice, first through the cache and then over a caller-held list of the same
// copies, and expects equal status, record and deciding copy.
TEST_P(FindCycleDescriptionTable, FirstCopyWithTheSectionDecides) {
  const LookupCase& row = GetParam();
  WriteAll(row.files);
  List(row.listed);
  Record record;
  // The lookup tells an observer each copy it reads; the last one decided.
  std::string lastRead;
  // The lambda captures nothing; the string to fill arrives through the context pointer. Each
  // report overwrites it, so the path of the last copy read remains.
  const auto seeCopy = [](void* context, const WalkReport& report) {
    if (report.step == WalkStep::kDescriptionCopy)
      *static_cast<std::string*>(context) = report.taken;
  };
  {
    // The inner block ends the observer before the second search, so lastRead keeps what the first
    // search reported.
    WalkObserverScope observer(seeCopy, &lastRead);
    EXPECT_EQ(FindCycleDescription(row.cycle, row.file, &record.fields), row.status);
  }
  EXPECT_EQ(Show(record), row.record);

  // The search through the same copies, held by the caller (the tool's),
  // decides the same copy with the same result.
  std::vector<DescriptionCopy> copies;
  // Keeps the cache order, which is the search order, and leaves out copies of other listed files.
  // When no file was cached the vector stays empty and the search below gets a count of 0.
  for (int i = 0; i < DescriptionFileCache.count; ++i)
    if (CompareNoCase(CachedFileNamePart(i), row.file) == 0)
      copies.push_back(
          {DescriptionFileCache.entries[i].text, DescriptionFileCache.entries[i].path});
  Record again;
  // Stays negative when no copy decides, which the last check turns into an empty path.
  int decided = -1;
  EXPECT_EQ(FindDescriptionInCopies(copies.data(), static_cast<int>(copies.size()), row.cycle,
                                    &again.fields, &decided),
            row.status);
  EXPECT_EQ(Show(again), row.record);
  // lastRead is also set when every copy was read without finding the section, so it counts only
  // for a status that ends the search. In the first row the user copy is passed over and the oem
  // copy decides: decided is 1 and both sides name the oem path.
  EXPECT_EQ(decided < 0 ? std::string() : copies[static_cast<std::size_t>(decided)].path,
            EndsDescriptionSearch(row.status) ? lastRead : std::string());
}

INSTANTIATE_TEST_SUITE_P(Cases, FindCycleDescriptionTable, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& row) {
                           // The row name becomes part of the test name, so it must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(row.param.name);
                         });

// A key with unusable text differs from an absent one: "Anzp=word" gives 0 with STATUS_OK, while a
// description without Anzp is faulty.
TEST_F(DescriptionLookupTest, IntegerKeysUseTheSaturatingDecimalValue) {
  struct Case {
    const char* text;
    int value;
    const char* proves;
  };
  const Case cases[] = {
      {"12 more text", 12, "digits up to the first other character"},
      {"word", 0, "no leading digits give 0 and still count"},
      {"99999999999", INT_MAX, "beyond 32 bits saturates"},
      {"-99999999999", INT_MIN, "below 32 bits saturates"},
      {"-", 0, "a lone sign gives 0"},
      {"+7", 7, "a plus sign is taken"},
      {"-3x", -3, "a minus sign is taken"},
  };
  for (const char* key : {"Anzp", "Version", "Code_typ"}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(key) + ": " + row.proves);
      const std::string base = "[CYC12]\nMname=M\nDir=D\nDname=F\nOutput=O\n";
      std::string text = base + key + "=" + row.text + "\n";
      // Anzp is required, so the texts that test another key need it to reach STATUS_OK. For Anzp
      // itself a second line would only repeat the key.
      if (std::string(key) != "Anzp") text += "Anzp=1\n";
      Record record;
      EXPECT_EQ(ReadCycleDescription(text.c_str(), "..\\user\\c.ini", "CYC12", &record.fields),
                STATUS_OK);
      const int got = std::string(key) == "Anzp"      ? record.fields.Anzp
                      : std::string(key) == "Version" ? record.fields.Version
                                                      : record.fields.Code_typ;
      EXPECT_EQ(got, row.value);
    }
  }
}

// The veltra copy is written first to show that the order of writing has no effect on the order of
// the cache.
TEST_F(DescriptionLookupTest, CacheHoldsEveryCopyInSearchOrderUntilCleanup) {
  panel_.Write("veltra/cycles.ini", Complete("VELTRA"));
  panel_.Write("user/cycles.ini", Complete("FIRST"));
  panel_.Write("oem/more.ini", "[X]\n");
  List({"cycles.ini", "more.ini"});
  Record first;
  ASSERT_EQ(FindCycleDescription("CYC12", "cycles.ini", &first.fields), STATUS_OK);
  EXPECT_STREQ(first.Mname, "FIRST");
  // One lookup caches every listed file, so more.ini is there although only cycles.ini was asked
  // for.
  ASSERT_EQ(DescriptionFileCache.count, 3);
  EXPECT_EQ(DescriptionFileCache.entries[0].directory, 0);
  EXPECT_STREQ(DescriptionFileCache.entries[0].path, "..\\user\\cycles.ini");
  EXPECT_EQ(DescriptionFileCache.entries[1].directory, 3);
  EXPECT_STREQ(DescriptionFileCache.entries[1].path, "..\\veltra\\cycles.ini");
  // The listed name ranks before the directory: both copies of cycles.ini, from directories 0 and
  // 3, precede more.ini from directory 1.
  EXPECT_EQ(DescriptionFileCache.entries[2].directory, 1);
  EXPECT_STREQ(DescriptionFileCache.entries[2].path, "..\\oem\\more.ini");

  // The second lookup reads no file: the changed text is not seen.
  panel_.Write("user/cycles.ini", Complete("CHANGED"));
  Record second;
  ASSERT_EQ(FindCycleDescription("CYC12", "cycles.ini", &second.fields), STATUS_OK);
  EXPECT_STREQ(second.Mname, "FIRST");

  // After the cleanup the next lookup reads every listed file again.
  CleanupAllDllMemory();
  EXPECT_EQ(DescriptionFileCache.count, 0);
  List({"cycles.ini"});
  Record third;
  ASSERT_EQ(FindCycleDescription("CYC12", "cycles.ini", &third.fields), STATUS_OK);
  EXPECT_STREQ(third.Mname, "CHANGED");
}

// A lookup that finds no file leaves nothing behind that would count as a filled cache, so a file
// written later is seen without a cleanup.
TEST_F(DescriptionLookupTest, EmptyCacheIsFilledAgainOnTheNextLookup) {
  List({"cycles.ini"});
  Record record;
  EXPECT_EQ(FindCycleDescription("CYC12", "cycles.ini", &record.fields), STATUS_FILE_NOT_FOUND);
  panel_.Write("user/cycles.ini", Complete("LATE"));
  EXPECT_EQ(FindCycleDescription("CYC12", "cycles.ini", &record.fields), STATUS_OK);
  EXPECT_STREQ(record.Mname, "LATE");
}

TEST_F(DescriptionLookupTest, TraceEntriesOfEveryResult) {
  panel_.Write(kTraceFile, "");
  ASSERT_EQ(StartTrace(ReadDataRoot), 1);
  // Text already in the file after StartTrace is set apart here, so the check below covers only
  // what the three reads add.
  const std::string banner = panel_.Read(kTraceFile);
  const std::string path = "..\\user\\c.ini";
  Record record;

  const std::string found = Complete("M1");
  EXPECT_EQ(ReadCycleDescription(found.c_str(), path.c_str(), "cyc12", &record.fields), STATUS_OK);
  EXPECT_EQ(ReadCycleDescription("[OTHER]\n", path.c_str(), "cyc12", &record.fields),
            STATUS_NOT_FOUND);
  EXPECT_EQ(ReadCycleDescription("[CYC12]\nMname=M\n", path.c_str(), "cyc12", &record.fields),
            STATUS_DESCRIPTION_FAULTY);
  // The cycle appears as the caller spelled it, "cyc12", not as in the header. The faulty read
  // adds a single line and does not list the Mname it had already read.
  EXPECT_EQ(panel_.Read(kTraceFile),
            banner +
                "\n=======> Passende Daten gefunden in Datei..\\user\\c.ini\n"
                "cyc12 Beschreibung aus --------------> ..\\user\\c.ini\n"
                "String   = G17 G90\n"
                "Mname    = M1\n"
                "Dir      = masks\n"
                "Dname    = cyc.com\n"
                "Output   = OUT1\n"
                "Version  = 2\n"
                "Anzp     = 4\n"
                "Code_typ = 1\n"
                "..\\user\\c.ini Cycle nicht gefunden cyc12\n"
                "..\\user\\c.ini Cycle Beschreibung Fehlerhaft cyc12\n");
}

TEST_F(DescriptionLookupTest, TraceLineOfALongStringIsCutAt255Characters) {
  panel_.Write(kTraceFile, "");
  ASSERT_EQ(StartTrace(ReadDataRoot), 1);
  const std::string text =
      "[C]\nString=" + std::string(255, 's') + "\nMname=M\nDir=D\nDname=F\nOutput=O\nAnzp=1\n";
  Record record;
  ASSERT_EQ(ReadCycleDescription(text.c_str(), "p", "C", &record.fields), STATUS_OK);
  // The cut counts the label: "String   = " takes 11 characters, which leaves 244 of the 255 for
  // the value.
  const std::string line = "String   = " + std::string(244, 's') + "\n";
  // The line end before and the Mname line after pin both ends, so a value one character longer or
  // shorter would not match.
  EXPECT_NE(panel_.Read(kTraceFile).find("\n" + line + "Mname    = M\n"), std::string::npos);
}

// Every allocation of a first lookup fails once, in turn.  The lookup
// either finds the user copy or reports 837; a lower-ranked copy never
// stands in, and the next lookup (without a cleanup) finds the user copy.
TEST_F(DescriptionLookupTest, EveryAllocationFailureLeavesTheCacheUsable) {
  panel_.Write("user/cycles.ini", Complete("USER"));
  panel_.Write("oem/cycles.ini", Complete("OEM"));
  panel_.Write("user/more.ini", Complete("MORE"));
  // Taken before any name is listed, as the level to which each round's cleanup must return.
  const long before = AllocationFailureSeam::LiveBlocks();
  for (AllocationFailureDriver failing; failing.Next();) {
    SCOPED_TRACE("allocation " + std::to_string(failing.k()) + " fails");
    // Empties the cache so that each round is a first lookup again, with all its allocations.
    CleanupAllDllMemory();
    // With more.ini listed first, failures also strike while a file other than the one asked for
    // is being loaded.
    List({"more.ini", "cycles.ini"});
    Record record;
    StatusCode status = STATUS_OK;
    bool injected =
        failing.Run([&] { status = FindCycleDescription("CYC12", "cycles.ini", &record.fields); });
    if (status == STATUS_OK) {
      // A lookup may succeed despite the failure, but then it must have the user copy and not the
      // oem one.
      EXPECT_STREQ(record.Mname, "USER");
    } else {
      EXPECT_EQ(status, STATUS_NO_MEMORY);
    }
    // No failure was injected, so the lookup needs fewer allocations than k and every one has had
    // its turn.
    if (!injected) break;
    Record next;
    EXPECT_EQ(FindCycleDescription("CYC12", "cycles.ini", &next.fields), STATUS_OK);
    EXPECT_STREQ(next.Mname, "USER") << "the lookup after the failed one";
    // Two copies of cycles.ini and one of more.ini: the failed fill has left neither gaps nor
    // duplicates.
    EXPECT_EQ(DescriptionFileCache.count, 3);
    CleanupAllDllMemory();
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
    if (HasFailure()) break;
  }
}

// Ownership of the text passes to the cache only on success. After a refusal the slot still holds
// it, which is why the same pointer can be handed over again.
TEST_F(DescriptionLookupTest, RefusedCacheEntryLeavesTheCacheAndTheText) {
  panel_.Write("user/cycles.ini", Complete("USER"));
  List({"cycles.ini"});
  Record record;
  ASSERT_EQ(FindCycleDescription("CYC12", "cycles.ini", &record.fields), STATUS_OK);
  BufferSlot text;
  ASSERT_EQ(text.Alloc(8), STATUS_OK);
  AllocationFailureSeam::FailAt(2);  // the enlarged array
  EXPECT_EQ(CacheDescriptionFile(2, "..\\add_on\\x.ini", text.get()), STATUS_NO_MEMORY);
  // Ends the injection so that the repeated call below can succeed.
  AllocationFailureSeam::Reset();
  EXPECT_EQ(DescriptionFileCache.count, 1);
  EXPECT_STREQ(DescriptionFileCache.entries[0].path, "..\\user\\cycles.ini");
  ASSERT_EQ(CacheDescriptionFile(2, "..\\add_on\\x.ini", text.get()), STATUS_OK);
  text.Release();  // the cache owns it now
  EXPECT_EQ(DescriptionFileCache.count, 2);
}

}  // namespace
}  // namespace torvix
