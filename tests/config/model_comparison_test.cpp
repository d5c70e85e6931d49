// The library gives the results of the reference model, whose operations
// are the plain readings of the rules that the library implements faster:
// the section search and the section index against the model's scan from
// the top, and a whole panel converted, generated and converted again from
// its reference file, with the trace file present, by both, compared byte
// for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini_reader.h"
#include "config/section_index.h"
#include "model/model.h"
#include "panel_generator.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "text/memory.h"
#include "text/status_codes.h"
#include "trace/trace.h"

namespace fs = std::filesystem;

namespace torvix {
namespace {

using testing::LibraryTest;
using testing::PanelFixture;
using testing::ReadFileBytes;
using testing::TempDir;

// ---------------------------------------------------------------------------
// Section search and section index against the scan from the top.

struct IndexCase {
  const char* name;  // what the row proves
  std::string text;
};

void PrintTo(const IndexCase& row, std::ostream* out) { *out << row.name; }

const IndexCase kIndexCases[] = {
    {"PlainSections", "[A]\nk=1\n[B]\nk=2\nj=3\n"},
    {"FirstOfTwoSectionsWins", "[A]\nx=1\n[B]\nk=2\n[a]\nk=3\n"},
    {"HeaderWithBlanksCaseAndComment", "  [ cyc12 ] ; mill\nk=m1\n"},
    {"HeaderWithoutClosingBracket", "[cyc12\nk=m1\n[B]\nk=2\n"},
    {"EmptyAndBareHeaders", "[]\nk=0\n[\nk=1\n[A]\nk=2\n"},
    {"LfCrAndCrLineEnds", "[A]\n\rk=1\n\r[B]\rk=2\r[C]\r\nk=3\r\n"},
    {"KeysBeforeAnySection", "k=0\n[A]\nk=1\n"},
    {"HeaderCutAtLineCapacity",
     "[" + std::string(600, 'X') + "]\nk=1\n[" + std::string(510, 'Y') + "\nk=2\n"},
    {"ValueAfterHeaderAtTextEnd", "[A]"},
    {"HighBytesInNames", "[\xC4nd]\nk=\xE4\n[\xE4]\nk=2\n"},
    {"NulEndsTheText", std::string("[A]\nk=1\n\0[B]\nk=2\n", 17)},
    {"BracketsInsideLinesAndBlankPrefixes",
     "k=[A]\nx [B]\nk=0\n[[C]\nk=3\n\t\v\f [D]\nk=4\n[ ]\nk=5\n[E]x[A]\nk=6\n[A]\nk=1\n"},
    {"HeaderBehindTheLineCut", std::string(511, ' ') + "[A]\nk=0\n" + std::string(509, ' ') +
                                   "[B]\nk=2\n" + std::string(510, ' ') + "[A]\nk=1\n"},
    {"FirstKeyLineDecidesEvenWithoutValue", "[A]\nk=\nk=2\nj = \"\"\nj=3\n x = \" 4 \" \n"},
    {"KeyPartsWithBlanksCaseAndNoEquals", "[A]\n K =1\nj\nJ=2\n;x=0\nx=\"\"\"\nX=5\n"},
    {"EmptyText", ""},
};

// Wanted section names tried on every text of the table.
const char* const kWantedSections[] = {
    "A",    "B",    "C", "CYC12", "cyc12", "CYC12 ", "",   "a",     "\xC4ND",
    "\xC4", "\xE4", "Z", "D",     "E",     "[C",     " A", "e]X[a",
};
const char* const kWantedKeys[] = {"k", "j", "x"};

class SectionIndexTable : public LibraryTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(SectionIndexTable, SearchedAndIndexedLookupsEqualScanFromTop) {
  const IndexCase& c = GetParam();
  // The held text is followed by spare zero bytes, as a file text is.
  std::string held = c.text + std::string(10, '\0');
  SectionIndex index{};
  ASSERT_EQ(BuildSectionIndex(held.c_str(), &index), STATUS_OK);
  std::vector<std::string> wanted(std::begin(kWantedSections), std::end(kWantedSections));
  wanted.push_back(std::string(600, 'X'));
  wanted.push_back(std::string(510, 'X'));
  wanted.push_back(std::string(510, 'Y'));
  for (const std::string& section : wanted) {
    for (const char* key : kWantedKeys) {
      SCOPED_TRACE(section.substr(0, 20) + " / " + key);
      StatusCode scanStatus = 4711, indexStatus = 4711, searchStatus = 4711;
      char scanValue[256] = "before", indexValue[256] = "before", searchValue[256] = "before";
      int scanFound = ModelReadIniValue(&scanStatus, section.c_str(), key, scanValue, 256,
                                        "held.ini", held.c_str());
      int searchFound = ReadIniValue(&searchStatus, section.c_str(), key, searchValue, 256,
                                     "held.ini", held.c_str());
      int indexFound = ReadIniValue(&indexStatus, section.c_str(), key, indexValue, 256, "held.ini",
                                    held.c_str(), &index);
      EXPECT_EQ(indexFound != 0, scanFound != 0);
      EXPECT_EQ(indexStatus, scanStatus);
      EXPECT_STREQ(indexValue, scanValue);
      EXPECT_EQ(searchFound != 0, scanFound != 0);
      EXPECT_EQ(searchStatus, scanStatus);
      EXPECT_STREQ(searchValue, scanValue);
    }
  }
  ReleaseSectionIndex(&index);
}

INSTANTIATE_TEST_SUITE_P(Texts, SectionIndexTable, ::testing::ValuesIn(kIndexCases),
                         [](const ::testing::TestParamInfo<IndexCase>& row) {
                           return std::string(row.param.name);
                         });

// All keys of a section read in one pass give what each key's own lookup
// gives, with and without the section index.
TEST_P(SectionIndexTable, OnePassEqualsOneLookupPerKey) {
  const IndexCase& c = GetParam();
  std::string held = c.text + std::string(10, '\0');
  SectionIndex index{};
  ASSERT_EQ(BuildSectionIndex(held.c_str(), &index), STATUS_OK);
  const std::string longKey(600, 'k');
  const char* keys[] = {"k", "j", "x", "K", "", "k=", longKey.c_str()};
  constexpr int kKeys = sizeof keys / sizeof keys[0];
  for (const char* section : kWantedSections) {
    for (const SectionIndex* sections :
         {static_cast<const SectionIndex*>(nullptr), static_cast<const SectionIndex*>(&index)}) {
      SCOPED_TRACE(std::string(section) + (sections != nullptr ? " indexed" : " scanned"));
      char values[kKeys][256] = {};
      IniKeyLookup lookups[kKeys];
      for (int k = 0; k < kKeys; ++k)
        lookups[k] = IniKeyLookup{keys[k], values[k], 0, false, 0, false};
      ReadIniValues(section, lookups, kKeys, 256, "held.ini", held.c_str(), sections);
      for (int k = 0; k < kKeys; ++k) {
        SCOPED_TRACE(std::string(keys[k]).substr(0, 10));
        StatusCode status = 4711;
        char value[256] = {};
        int found =
            ReadIniValue(&status, section, keys[k], value, 256, "held.ini", held.c_str(), sections);
        EXPECT_EQ(lookups[k].found, found);
        EXPECT_EQ(lookups[k].statusSet ? lookups[k].status : 4711, status);
        EXPECT_STREQ(values[k], value);
      }
    }
  }
  ReleaseSectionIndex(&index);
}

TEST_F(LibraryTest, SectionIndexWithoutMemoryLeavesNothingBehind) {
  std::string held = "[A]\nk=1\n[B]\nk=2\n" + std::string(10, '\0');
  for (long k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    SectionIndex index{};
    AllocationFailureSeam::FailAt(k);
    StatusCode status = BuildSectionIndex(held.c_str(), &index);
    AllocationFailureSeam::Reset();
    if (status == STATUS_OK) {
      size_t offset = 0;
      EXPECT_TRUE(FindIndexedSection(&index, "B", &offset));
      EXPECT_EQ(held.substr(offset, 4), "k=2\n");
      ReleaseSectionIndex(&index);
    } else {
      EXPECT_EQ(status, STATUS_NO_MEMORY);
      EXPECT_EQ(index.count, 0);
    }
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), 0);
  }
}

// ---------------------------------------------------------------------------
// A whole panel by the library and by the model.

// Description and mask file of cycles that stress the rules the faster
// operations must keep: sections repeated in one file and across
// copies, LF CR line ends, mask markers in comments, behind the 511th
// character of a line or ending at it, or only in lower case, a mask name that merely begins
// another, lower-case mask files for the value conversion, and a cycle
// without a mask.
const char kOddDescriptions[] =
    "[ODD1]\nMname=MODD1\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=2\n\n"
    "[odd1]\nMname=MWRONG\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=2\n\n"
    "[ODD2]\n\rMname=MODD2\n\rDir=masks\n\rDname=odd.msk\n\rOutput=OUT\n\rAnzp=3\n\r\n\r"
    "[ODD3]\nMname=MODD3\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=1\nCode_typ=7\n"
    "[ODD4]\nMname=modd4\nDir=masks\nDname=odd.msk\nOutput=out\nAnzp=1\n"
    "[ODD5]\nMname=MODD\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=2\n"
    "[ODD6]\nMname=MNONE\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=1\n"
    "[ODD7]\nMname=MODD7\nDir=masks\nDname=odd.msk\nOutput=OUT\n"
    "[ODD9]\nMname=MODD9\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=1\n"
    "[CYC00001]\nMname=MSHADOW\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=9\n"
    "[WALKA]\nMname=MWA\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKB]\nMname=MWB\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=2\n"
    "[WALKC]\nMname=MWC\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKD]\nMname=MWD\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKE]\nMname=MWE\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKF]\nMname=MWF\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKG]\nMname=MWG\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKH]\nMname=MWH\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKI]\nMname=MWI\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKJ]\nMname=MWJ\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKK]\nMname=MWK\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKL]\nMname=MWL\nDir=masks\nDname=walk.msk\nOutput=OUT\nVersion=2\nAnzp=1\n"
    "[WALKM]\nMname=MWM\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKN]\nMname=MWN\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKO]\nMname=MWO\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKP]\nMname=MWP\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKQ]\nMname=MWQ\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKR]\nMname=MWR\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n"
    "[WALKS]\nMname=MWS\nDir=masks\nDname=walk.msk\nOutput=OUT\nAnzp=1\n";

// The walk from a mask to its OUTPUT block, for the cycles WALKA to WALKS:
// blocks of other cycles before the right one (masks first), an END_OUTPUT
// line that holds the call name, a header and an END_OUTPUT on one line
// outside and inside a block, the header and the call name in comment
// lines and behind the 511th byte, a template line outside any block,
// lower-case blocks, the alternative header beside a block of another
// version, a block before its mask, a block without the call name, two
// template lines in a block, CR line ends, an END_OUTPUT behind the 511th
// byte, no header but one in a comment line or behind the 511th byte, and
// a block behind a NUL byte.
std::string WalkMaskFile() {
  std::ostringstream s;
  s << "//M(MWA/)\nDEF A\n//END\n"
    << "//M(MWB/)\nDEF A, B\n//END\n"
    << "OUTPUT(OUT)\n  WALKB(P1,P2)\nOUTPUT(OUT)\nEND_OUTPUT\n"
    << "OUTPUT(OUT)\n  WALKA(P1)\nEND_OUTPUT\n"
    << "//M(MWC/)\nDEF A\n//END\nOUTPUT(OUT)\n  junk\nEND_OUTPUT WALKC(P1,P2)\nEND_OUTPUT\n"
    << "//M(MWD/)\nDEF A\n//END\nOUTPUT(OUT) END_OUTPUT\n  WALKD(P1)\nEND_OUTPUT\n"
    << "//M(MWE/)\nDEF A\n//END\nOUTPUT(OUT)\n OUTPUT(OUT) END_OUTPUT\n  WALKE(P1)\nEND_OUTPUT\n"
    << "//M(MWF/)\nDEF A\n//END\n; OUTPUT(OUT)\n; WALKF(P9)\n  WALKF(P8,P8)\nOUTPUT(OUT)\n"
    << "  ;WALKF(P7)\n  WALKF(P1)\nEND_OUTPUT\n"
    << "//M(MWG/)\nDEF A\n//END\nOUTPUT(OUT)\n"
    << std::string(506, ' ') << "WALKG(P9)\n"
    << "END_OUTPUT\n"
    << std::string(500, ' ') << "OUTPUT(OUT)\n  WALKG(P8,P8)\nEND_OUTPUT\n"
    << "OUTPUT(OUT)\n"
    << std::string(505, ' ') << "WALKG(P1)\nEND_OUTPUT\n"
    << "//M(MWH/)\nDEF A\n//END\n  WALKH(P9,P9)\nOUTPUT(OUT)\n  WALKH(P1)\nEND_OUTPUT\n"
    << "//M(MWI/)\nDEF A\n//END\nOUTPUT(OUT) WALKI(P9,P9)\n  WALKI(P1)\nEND_OUTPUT\n"
    << "//M(MWJ/)\nDEF A\n//END\noutput(out)\n  walkj(p1)\nend_output\nOUTPUT(OUT)\n"
    << "  WALKJ(P1,P2)\nEND_OUTPUT\n"
    << "//M(MWK/)\nDEF A\n//END\nOUTPUT(OUT,2)\n  WALKK(P9,P9,P9)\nEND_OUTPUT\n"
    << "OUTPUT(OUT,0)\n  WALKK(P1)\nEND_OUTPUT\n"
    << "//M(MWL/)\nDEF A\n//END\nOUTPUT(OUT)\n  WALKL(P9,P9,P9)\nEND_OUTPUT\n"
    << "OUTPUT(OUT,2)\n  WALKL(P1)\nEND_OUTPUT\n"
    << "OUTPUT(OUT)\n  WALKM(P1)\nEND_OUTPUT\n//M(MWM/)\nDEF A\n//END\n"
    << "//M(MWN/)\nDEF A\n//END\nOUTPUT(OUT)\n  OTHER(P1)\nEND_OUTPUT\n"
    << "//M(MWO/)\nDEF A\n//END\nOUTPUT(OUT)\n  WALKO(P1,\n  WALKO(P2,P3)\nEND_OUTPUT\n"
    << "//M(MWQ/)\nDEF A\n//END\nOUTPUT(OUT)\n"
    << std::string(505, ' ') << "END_OUTPUT\n"
    << "  WALKQ(P1)\nEND_OUTPUT\n"
    << "//M(MWP/)\rDEF A\r//END\r\rOUTPUT(OUT)\r  WALKP(P1)\rEND_OUTPUT\r"
    << "//M(MWR/)\nDEF A\n//END\n; OUTPUT(OUT)\n//M(MWS/)\nDEF A\n//END\n"
    << std::string(505, ' ') << "OUTPUT(OUT)\n"
    << std::string(1, '\0') << "OUTPUT(OUT)\n  WALKN(P1)\nEND_OUTPUT\n";
  return s.str();
}

std::string OddMaskFile() {
  std::ostringstream s;
  s << "; //M(MODD1 in a comment\n"
    << std::string(520, ' ')
    << "//M(MODD2 behind the cut\n"
    // The marker's last byte is the 511th of its line, the last one read.
    << std::string(502, ' ') << "//M(MODD9\nDEF A\n//END\nOUTPUT(OUT)\n  ODD9(P1)\nEND_OUTPUT\n"
    << "//M(MODD5X/\"prefix\"/)\nDEF A, B\n//END\noutput(out)\n  ODD5(a,b)\nend_output\n"
    << "//M(MODD1/\"one\"/)\n\rDEF A,\n\r B\n\r//END\n\rOUTPUT(OUT)\n\r  ODD1(P1,P2)\n\r"
    << "END_OUTPUT\n\r"
    << "//m(modd2/\"two\"/)\ndef a, b, c\n//end\noutput(out)\n  odd2(p1,p2,\"\"<<p3<<\"\")\n"
    << "end_output\n"
    << "//M(MODD2/\"two\"/)\nDEF A, B, C\n//END\nOUTPUT(OUT)\n  ODD2(P1,P2,P3)\nEND_OUTPUT\n"
    << "//M(MODD3/\"three\"/)\nDEF A\n//END\nOUTPUT(OUT)\n  ODD3(P1)\nEND_OUTPUT\n"
    << "//M(modd4/\"four\"/)\nDEF A\n//END\nOUTPUT(out)\n  ODD4(P1)\nEND_OUTPUT\n"
    << "//M(MODD8/\"eight\"/)\nDEF A\n//END\nOUTPUT(OUT)\n  ODD8(P1)\nEND_OUTPUT\n";
  return s.str();
}

// Enters a folder for as long as it lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() { fs::current_path(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path previous_;
};

// Writes content to the file at path (created or emptied).
void WriteBytes(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
}

class ModelComparison : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    bench::PanelShape shape;
    shape.cycles = 120;
    shape.masksPerMaskFile = 30;
    shape.extraShare = 7;
    shape.duplicatedInOem = 12;
    panel_ = bench::GeneratePanel((fs::path(dir_.path()) / "panel").string(), shape);
    dir_.Write("panel/user/wizard.ini", "[KOV_CycleWizard]\nINI_1=cycles.ini\nINI_2=odd.ini\n");
    dir_.Write("panel/user/odd.ini", kOddDescriptions);
    // ODD8's String is cut where a value is cut.
    dir_.Write("panel/add_on/odd.ini",
               "[ODD7]\nMname=MODD3\nDir=masks\nDname=odd.msk\n"
               "Output=OUT\nAnzp=1\n[ODD8]\nMname=MODD8\nDir=masks\n"
               "Dname=odd.msk\nOutput=OUT\nAnzp=1\nString=" +
                   std::string(300, 'S') + "\n");
    dir_.Write("panel/data/masks/odd.msk", OddMaskFile());
    dir_.Write("panel/data/masks/walk.msk", WalkMaskFile());
    // Two of the generated mask files laid out otherwise: every mask
    // first, every OUTPUT block first.
    for (bench::MaskLayout layout :
         {bench::MaskLayout::kMasksFirst, bench::MaskLayout::kBlocksFirst}) {
      bench::PanelShape other = shape;
      other.layout = layout;
      bool masksFirst = layout == bench::MaskLayout::kMasksFirst;
      std::string root =
          (fs::path(dir_.path()) / (masksFirst ? "masksfirst" : "blocksfirst")).string();
      bench::GeneratedPanel generated = bench::GeneratePanel(root, other);
      size_t file = masksFirst ? 1 : 2;
      WriteBytes(panel_.maskFiles[file], ReadFileBytes(generated.maskFiles[file]));
    }
    // More listed files: a name listed again in another case, an empty
    // name, a name whose path ends in a listed file's name (its copy is
    // read by that file's lookups), a missing file, a later file that
    // repeats sections of earlier ones, and two names of the longest
    // length that differ in their last character only, one listed again
    // in another case.
    dir_.Write("panel/kov2/wizard.ini",
               "[KOV_CycleWizard]\nINI_1=ODD.INI\nINI_2=\" \"\nINI_3=sub\\odd.ini\n"
               "INI_4=missing.ini\nINI_5=late.ini\nINI_6=sub/late.ini\nINI_7=" +
                   std::string(62, 'n') + "x\nINI_8=" + std::string(62, 'n') +
                   "y\nINI_9=" + std::string(62, 'N') + "X\n");
    dir_.Write("panel/user/sub/odd.ini",
               "[SUB1]\nMname=MODD3\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=1\n");
    dir_.Write("panel/veltra/late.ini",
               "[LATE1]\nMname=MODD3\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=1\n"
               "[ODD6]\nMname=MODD3\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=1\n"
               "[LATE2]\nMname=MODD3\nDname=odd.msk\nOutput=OUT\nAnzp=1\n"
               "[CYC00003]\nMname=MODD3\n");
    dir_.Write("panel/kov2/sub/late.ini",
               "[LATE3]\nMname=MODD3\nDir=masks\nDname=odd.msk\nOutput=OUT\nAnzp=1\n");
    for (int i = 0; i < shape.cycles; ++i) cycles_.push_back(bench::CycleName(i));
    for (const char* odd : {"ODD1", "odd2", "ODD3", "ODD4", "ODD5", "ODD6", "ODD7", "ODD8", "ODD9",
                            "NONE", "SUB1", "late1", "LATE2", "LATE3"})
      cycles_.push_back(odd);
    for (char walk = 'A'; walk <= 'S'; ++walk) cycles_.push_back(std::string("WALK") + walk);
  }

  // Returns every output of one pass of the library over the panel: each
  // conversion's status, result, iEntry, lineCount and trace file, the
  // generation's status, reference file and trace, and the conversions
  // from it.
  std::string RunPanel(const model::Library& library) {
    WorkingFolder folder(panel_.runDir);
    library.FixTraceClock(1);
    successes_ = 0;
    library.CleanupAllDllMemory();
    const std::string trace = (fs::path(panel_.root) / "data/clip.clp/ums_err.com").string();
    const std::string refFile = (fs::path(panel_.root) / "reference.dat").string();
    std::ostringstream out;
    auto traced = [&]() {
      out << "trace<" << ReadFileBytes(trace) << ">\n";
      WriteBytes(trace, "");
    };
    auto convert = [&](const char* ref, const std::string& line) {
      char* result = nullptr;
      int32_t iEntry = 1, lineCount = 2;
      StatusCode status =
          library.SetCycleForWizard(ref, line.c_str(), &result, &iEntry, &lineCount);
      out << line << " " << status << " " << iEntry << " " << lineCount << " <"
          << (result != nullptr ? result : "(none)") << ">\n";
      if (status == STATUS_OK) ++successes_;
      library.MemCycleForWizardFree(&result);
      traced();
    };

    // 1. Conversions from the configuration, tables kept between calls;
    //    every other cycle with the trace file present.
    fs::create_directories(fs::path(trace).parent_path());
    WriteBytes(trace, "");
    for (size_t i = 0; i < cycles_.size(); ++i) {
      if (i % 2 == 1) fs::remove(trace);
      convert(nullptr, "N10 " + cycles_[i] + "(1,2)");
      convert(nullptr, cycles_[i] + "()");
      // Values as written: strings and nested parentheses.
      if (i % 7 == 0) convert(nullptr, "N11 " + cycles_[i] + "(\"a, b;c\",ATAN2(1,2),(3)) ;x");
      if (i % 2 == 1) WriteBytes(trace, "");
    }

    // 2. The reference file, with the trace present.
    StatusCode generated = library.GenRefDatForWizard(refFile.c_str());
    out << "generated " << generated << " <" << ReadFileBytes(refFile) << ">\n";
    traced();

    // 3. Conversions from it (a failed one is repeated without it while
    //    the trace is on), and a few wide conversions.
    for (const std::string& cycle : cycles_) convert(refFile.c_str(), "N20 " + cycle + "(7,,9)");
    for (size_t i = 0; i < cycles_.size(); i += 7)
      convert(refFile.c_str(), "N21 " + cycles_[i] + "(\"A)B\",SIN(1,2))M3(4)");
    for (size_t i = 0; i < cycles_.size(); i += 25) {
      std::string line = "N30 " + cycles_[i] + "(4)";
      std::vector<TorvixWideChar> wide(line.begin(), line.end());
      wide.push_back(0);
      TorvixBstr result = nullptr;
      int32_t iEntry = 0, lineCount = 0;
      StatusCode status = library.VbCycleForWizard(wide.data(), &result, &iEntry, &lineCount);
      // The wide result as its code units, each written as a number.
      out << line << " wide " << status << " " << iEntry << " " << lineCount << " <";
      for (const TorvixWideChar* unit = result; unit != nullptr && *unit != 0; ++unit)
        out << static_cast<unsigned>(*unit) << ",";
      out << ">\n";
      library.FreeWideString(result);
      traced();
    }
    library.CleanupAllDllMemory();
    library.FixTraceClock(0);
    return out.str();
  }

  TempDir dir_;
  bench::GeneratedPanel panel_;
  std::vector<std::string> cycles_;
  int successes_ = 0;
};

TEST_F(ModelComparison, EveryOutputByteAgrees) {
  const std::string plain = RunPanel(model::kModel);
  ASSERT_GT(successes_, static_cast<int>(cycles_.size())) << "the panel must mostly convert";
  const std::string product = RunPanel(model::kProduct);
  // The first differing line, rather than two texts of many kilobytes.
  std::istringstream a(product), p(plain);
  std::string lineA, lineP;
  for (int number = 1; std::getline(p, lineP); ++number) {
    ASSERT_TRUE(std::getline(a, lineA)) << "line " << number << " missing";
    ASSERT_EQ(lineA, lineP) << "line " << number;
  }
  EXPECT_TRUE(product == plain) << "the outputs differ after their last line";
}

// A reference file written over dh.ini changes the data root in the
// middle of the generation: the trace entries after it must see the new
// dh.ini (which names no data root) with the data root read once per call
// as with the model, which reads it every time.
TEST_F(LibraryTest, ReferenceFileReplacingDhIniIsSeenAsByTheModel) {
  std::string outputs[2];
  const model::Library* libraries[2] = {&model::kModel, &model::kProduct};
  for (int i = 0; i < 2; ++i) {
    const model::Library& library = *libraries[i];
    PanelFixture panel;
    panel.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=c.ini\n");
    panel.Write("user/c.ini", "[C1]\nMname=M1\nDir=m\nDname=m.msk\nOutput=O\nAnzp=1\n");
    panel.Write("user/dh.ini", "[DHSTART]\nkovhome=..\\data\n");
    panel.Write("data/m/m.msk", "//M(M1/)\nDEF A\n//END\nOUTPUT(O)\n  C1(P)\nEND_OUTPUT\n");
    panel.Write("data/clip.clp/ums_err.com", "");
    panel.Write("dh/clip.clp/ums_err.com", "");
    library.FixTraceClock(1);
    StatusCode status = library.GenRefDatForWizard("..\\user\\dh.ini");
    outputs[i] = std::to_string(status) + "<" + panel.Read("user/dh.ini") + "><" +
                 panel.Read("data/clip.clp/ums_err.com") + "><" +
                 panel.Read("dh/clip.clp/ums_err.com") + ">";
    library.CleanupAllDllMemory();
    library.FixTraceClock(0);
  }
  EXPECT_NE(outputs[0].find("iEntry = 4"), std::string::npos) << outputs[0];
  EXPECT_EQ(outputs[1], outputs[0]);
}

}  // namespace
}  // namespace torvix
