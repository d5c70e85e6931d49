// Conversions through both exports on a small panel: the full path, the
// reuse of the tables, the fallback from a reference file and failing
// allocations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "text/memory.h"
#include "text/status_codes.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::Convert;
using testing::LibraryTest;
using testing::Outcome;
using testing::PanelFixture;

const char kTraceFile[] = "dh/clip.clp/ums_err.com";

// The block of N10 CYC12(1,2) on the panel below.
const char kCyc12Block[] =
    ";NCG#MASK12#\\cma\\cycles.com#OUT12#*NCG;*RO*;*HD*\n"
    ";####*NCG;*RO*;*HD*\n"
    "Bohren zentrisch\n"
    "N10 CYC12(1,2,)\n"
    ";#END#*NCG;*RO*;*HD*\n";

// Returns a UTF-16 copy of an ASCII text, zero-terminated.
std::vector<TorvixWideChar> Wide(const std::string& text) {
  std::vector<TorvixWideChar> wide(text.begin(), text.end());
  wide.push_back(0);
  return wide;
}

// Returns the number of allocations of a successful VbCycleForWizard call
// of line, the one that a test then makes fail in turn: the second of two
// calls, since a call that finds the dh.ini files as the one before it
// left them does not read them again.
long WideConversionAllocations(const std::vector<TorvixWideChar>& line) {
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  long allocations = 0;
  for (int call = 0; call < 2; ++call) {
    TorvixBstr wide = nullptr;
    AllocationFailureSeam::Reset();
    StatusCode status = VbCycleForWizard(line.data(), &wide, &iEntry, &lineCount);
    allocations = AllocationFailureSeam::Count();
    EXPECT_EQ(status, STATUS_OK);
    platform::FreeWideString(wide);
  }
  return allocations;
}

// Returns the length of an OLE Automation string in units, read from the
// 32-bit byte length in front of its first unit (the same layout in both
// builds).
unsigned int WideLength(TorvixBstr text) {
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
  return bytes / static_cast<uint32_t>(sizeof(TorvixWideChar));
}

// Returns the 8-bit text of an ASCII wide string.
std::string Narrow(TorvixBstr text) {
  std::string narrow;
  for (unsigned int i = 0; i < WideLength(text); ++i) narrow.push_back(static_cast<char>(text[i]));
  return narrow;
}

class ConversionTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=a.ini\n");
    panel_.Write("user/a.ini",
                 "[CYC12]\nString=Bohren zentrisch\nMname=MASK12\nDir=cma\nDname=cycles.com\n"
                 "Output=OUT12\nAnzp=3\nCode_typ=1\n");
    panel_.Write("dh/cma/cycles.com",
                 "//M(MASK12/Bohren/)\nDEF P1=(1,2), P2\nDEF P3\nX\n"
                 "OUTPUT(OUT12)\nCYC12(P1,P2,P3)\nEND_OUTPUT\n");
  }
  PanelFixture panel_;
};

TEST_F(ConversionTest, FullConversionThroughBothExports) {
  Outcome narrow = Convert(nullptr, "n10 cyc12( 1, 2 ) ;depth");
  ASSERT_EQ(narrow.status, STATUS_OK);
  ASSERT_TRUE(narrow.hasText);
  EXPECT_EQ(narrow.text, kCyc12Block);
  EXPECT_EQ(narrow.iEntry, 5);
  EXPECT_EQ(narrow.lineCount, 5);

  int32_t iEntry = 0;
  int32_t lineCount = 0;
  TorvixBstr wide = nullptr;
  std::vector<TorvixWideChar> line = Wide("N10 CYC12(1,2)");
  ASSERT_EQ(VbCycleForWizard(line.data(), &wide, &iEntry, &lineCount), STATUS_OK);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(WideLength(wide), std::string(kCyc12Block).size());
  EXPECT_EQ(Narrow(wide), kCyc12Block);
  EXPECT_EQ(iEntry, 5);
  EXPECT_EQ(lineCount, 5);
  platform::FreeWideString(wide);
}

// Repeated SetCycleForWizard calls read wizard.ini and the description
// files once; CleanupAllDllMemory makes the next call read them again.
TEST_F(ConversionTest, SetCycleForWizardKeepsItsTables) {
  ASSERT_EQ(Convert(nullptr, "N10 CYC12(1,2)").status, STATUS_OK);
  panel_.dir().Remove("user/wizard.ini");
  panel_.dir().Remove("user/a.ini");
  Outcome kept = Convert(nullptr, "N10 CYC12(1,2)");
  ASSERT_EQ(kept.status, STATUS_OK);
  EXPECT_EQ(kept.text, kCyc12Block);
  CleanupAllDllMemory();
  Outcome emptied = Convert(nullptr, "N10 CYC12(1,2)");
  EXPECT_EQ(emptied.status, STATUS_NOT_FOUND);
  EXPECT_FALSE(emptied.hasText);
}

// While tracing, a cycle missing from the reference file is converted the
// full way; its block and status come back and the tables are emptied.
TEST_F(ConversionTest, FallbackAnswersWithTheFullConversion) {
  panel_.Write("run/ref.dat", "iEntry = 0\nOTHER()\n\n");
  panel_.Write(kTraceFile, "");
  Outcome outcome = Convert("ref.dat", "N10 CYC12(1,2)");
  ASSERT_EQ(outcome.status, STATUS_OK);
  EXPECT_EQ(outcome.text, kCyc12Block);
  EXPECT_EQ(outcome.iEntry, 5);
  EXPECT_EQ(IniFileList.count, 0);
  EXPECT_EQ(DescriptionFileCache.count, 0);
  EXPECT_EQ(FileListReady, 0);
}

// What each kind of call asks of the file system, counted at the platform
// layer (the same on both builds): one open more, a file read twice or a
// listing in a conversion costs a request to the system on every call, so
// a change that adds one shows here before it shows in the benchmarks.
TEST_F(ConversionTest, PlatformCallsOfEachKindOfCall) {
  using platform::CallCounts;
  auto since = [](const CallCounts& before) {
    CallCounts now = platform::Counts();
    return std::vector<long>{now.opens - before.opens,         now.lengths - before.lengths,
                             now.reads - before.reads,         now.writes - before.writes,
                             now.flushes - before.flushes,     now.closes - before.closes,
                             now.adoptions - before.adoptions, now.replaces - before.replaces,
                             now.removals - before.removals,   now.listings - before.listings,
                             now.stamps - before.stamps};
  };
  std::vector<TorvixWideChar> line = Wide("N10 CYC12(1,2)");
  ASSERT_EQ(Convert(nullptr, "N10 CYC12(1,2)").status, STATUS_OK);
  ASSERT_EQ(GenRefDatForWizard("ref.dat"), STATUS_OK);
  CleanupAllDllMemory();
  struct Case {
    const char* name;
    std::function<StatusCode()> call;
    //             opens lengths reads writes flushes closes adopt replace remove list stamp
    std::vector<long> counts;
  };
  // The panel has no dh.ini: every call stamps it in the five folders;
  // a call after the generation (which replaced a file) also tries to open
  // it there, the others find it missing as the call before them left it.
  // Every call tries the trace file below the default data root (absent).
  // Cold: the six, wizard.ini in the five folders (one read), a.ini in the
  // five (one read) and the mask file.  Warm and reference: the trace file
  // and the mask file or the reference file.  Generation: the cold call's
  // files without dh.ini, the folder's listing for leftovers, and the new
  // file created (an open), written, flushed, given the permissions, put in
  // place and closed.
  const Case cases[] = {
      {"cold",
       [&] {
         TorvixBstr wide = nullptr;
         int32_t iEntry = 0, lineCount = 0;
         StatusCode status = VbCycleForWizard(line.data(), &wide, &iEntry, &lineCount);
         platform::FreeWideString(wide);
         return status;
       },
       {17, 3, 3, 0, 0, 3, 0, 0, 0, 0, 5}},
      {"warm",
       [] { return Convert(nullptr, "N10 CYC12(1,2)").status; },
       {2, 1, 1, 0, 0, 1, 0, 0, 0, 0, 5}},
      {"reference",
       [] { return Convert("ref.dat", "N10 CYC12(1,2)").status; },
       {2, 1, 1, 0, 0, 1, 0, 0, 0, 0, 5}},
      {"generation",
       [] { return GenRefDatForWizard("ref.dat"); },
       {13, 3, 3, 1, 1, 4, 1, 1, 0, 1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallCounts before = platform::Counts();
    ASSERT_EQ(c.call(), STATUS_OK);
    EXPECT_EQ(since(before), c.counts);
  }
}

// The wide result that cannot be allocated is reported as 837, and no
// string is handed out (the last allocation of the call is that string).
TEST_F(ConversionTest, WideResultWithoutMemory) {
  long before = AllocationFailureSeam::LiveBlocks();
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  std::vector<TorvixWideChar> line = Wide("N10 CYC12(1,2)");
  TorvixBstr wide = nullptr;
  long allocations = WideConversionAllocations(line);
  wide = nullptr;
  AllocationFailureSeam::FailAt(allocations);
  EXPECT_EQ(VbCycleForWizard(line.data(), &wide, &iEntry, &lineCount), STATUS_NO_MEMORY);
  AllocationFailureSeam::Reset();
  EXPECT_EQ(wide, nullptr);
  CleanupAllDllMemory();
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
}

// Any single allocation of a conversion can fail: the status is 837 (or
// the conversion still succeeds when a trace buffer failed), no text is
// handed out on failure and nothing stays allocated.
TEST_F(ConversionTest, EveryFailedAllocationOfAConversion) {
  panel_.Write(kTraceFile, "");
  long before = AllocationFailureSeam::LiveBlocks();
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  std::vector<TorvixWideChar> line = Wide("N10 CYC12(1,2)");
  TorvixBstr wide = nullptr;
  for (AllocationFailureDriver failing; failing.Next();) {
    SCOPED_TRACE(failing.k());
    wide = nullptr;
    StatusCode status = STATUS_OK;
    failing.Run([&] { status = VbCycleForWizard(line.data(), &wide, &iEntry, &lineCount); });
    if (status == STATUS_OK) {
      EXPECT_NE(wide, nullptr);
      platform::FreeWideString(wide);
    } else {
      EXPECT_EQ(wide, nullptr);
    }
    CleanupAllDllMemory();
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
  }
}

// The lookup loop over the listed files: the first complete description
// builds the block, a faulty one ends the search, a file without the cycle
// or in no directory lets it go on, and a failed block assembly still sets
// iEntry from the description.  The closing record names the last file read.
TEST_F(ConversionTest, LookupLoopOverTheListedFiles) {
  const std::string complete =
      "[CYC12]\nString=Bohren zentrisch\nMname=MASK12\nDir=cma\nDname=cycles.com\n"
      "Output=OUT12\nAnzp=3\nCode_typ=1\n";
  struct Case {
    const char* name;
    std::string wizard;  // the list lines of user/wizard.ini
    std::string first;   // user/a.ini
    std::string second;  // user/b.ini
    StatusCode status;
    int32_t iEntry;
    bool block;
    const char* source;  // the file named by a successful record
  };
  const Case cases[] = {
      {"cycle only in the second file", "INI_1=a.ini\nINI_2=b.ini\n", "[OTHER]\nMname=X\n",
       complete, STATUS_OK, 5, true, "b.ini"},
      {"first file in no directory", "INI_1=none.ini\nINI_2=b.ini\n", "", complete, STATUS_OK, 5,
       true, "b.ini"},
      {"empty listed name skipped", "INI_1=\"  \"\nINI_2=b.ini\n", "", complete, STATUS_OK, 5, true,
       "b.ini"},
      {"faulty description ends the search", "INI_1=a.ini\nINI_2=b.ini\n",
       "[CYC12]\nMname=MASK12\nDir=cma\nOutput=OUT12\nAnzp=3\n", complete,
       STATUS_DESCRIPTION_FAULTY, 4, false, nullptr},
      {"failed block assembly keeps iEntry", "INI_1=a.ini\nINI_2=b.ini\n",
       "[CYC12]\nMname=MASK12\nDir=nowhere\nDname=cycles.com\nOutput=OUT12\nAnzp=3\n"
       "Code_typ=2\n",
       complete, STATUS_MASK_NOT_FOUND, 5, false, nullptr},
  };
  panel_.Write(kTraceFile, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CleanupAllDllMemory();
    panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\n" + c.wizard);
    panel_.Write("user/a.ini", c.first);
    panel_.Write("user/b.ini", c.second);
    Outcome outcome = Convert(nullptr, "N10 CYC12(1,2)", 0);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.iEntry, c.iEntry);
    EXPECT_EQ(outcome.hasText, c.block);
    if (c.block) {
      EXPECT_EQ(outcome.text, kCyc12Block);
    }
    if (c.source != nullptr) {
      EXPECT_NE(panel_.Read(kTraceFile)
                    .find("\nUmsetz-Daten aus Datei ===> " + std::string(c.source) + "\n"),
                std::string::npos);
    }
  }
}

// A lookup that runs out of memory ends the search like a faulty
// description: the next listed file's description of the same cycle must
// never stand in for the one that could not be read.  Every allocation of
// the conversion is made to fail once in turn.
TEST_F(ConversionTest, LookupWithoutMemoryEndsTheSearch) {
  panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=a.ini\nINI_2=b.ini\n");
  panel_.Write("user/b.ini",
               "[CYC12]\nString=Aus der zweiten Datei\nMname=MASK12\nDir=cma\n"
               "Dname=cycles.com\nOutput=OUT12\nAnzp=3\nCode_typ=1\n");
  long before = AllocationFailureSeam::LiveBlocks();
  AllocationFailureSeam::Reset();
  Outcome whole = Convert(nullptr, "N10 CYC12(1,2)");
  ASSERT_EQ(whole.status, STATUS_OK);
  EXPECT_EQ(whole.text, kCyc12Block);
  int outOfMemory = 0;
  for (AllocationFailureDriver failing; failing.Next();) {
    SCOPED_TRACE(failing.k());
    CleanupAllDllMemory();
    Outcome outcome;
    failing.Run([&] { outcome = Convert(nullptr, "N10 CYC12(1,2)"); });
    EXPECT_EQ(outcome.text.find("zweiten"), std::string::npos);
    if (outcome.status == STATUS_NO_MEMORY) ++outOfMemory;
    if (outcome.status != STATUS_OK) {
      EXPECT_EQ(outcome.status, STATUS_NO_MEMORY);
      EXPECT_FALSE(outcome.hasText);
    }
  }
  EXPECT_GT(outOfMemory, 0);
  CleanupAllDllMemory();
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
}

// VbCycleForWizard empties the tables before anything else, also when it
// then finds no memory for its line buffer.
TEST_F(ConversionTest, WideConversionEmptiesTablesFirst) {
  ASSERT_EQ(Convert(nullptr, "N10 CYC12(1,2)").status, STATUS_OK);
  ASSERT_GT(IniFileList.count, 0);
  ASSERT_GT(DescriptionFileCache.count, 0);
  std::vector<TorvixWideChar> line = Wide("N10 CYC12(1,2)");
  TorvixBstr wide = nullptr;
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  AllocationFailureSeam::FailAt(1);
  EXPECT_EQ(VbCycleForWizard(line.data(), &wide, &iEntry, &lineCount), STATUS_NO_MEMORY);
  AllocationFailureSeam::Reset();
  EXPECT_EQ(wide, nullptr);
  EXPECT_EQ(FileListReady, 0);
  EXPECT_EQ(IniFileList.count, 0);
  EXPECT_EQ(DescriptionFileCache.count, 0);
}

// The driver's own trace entries of a full conversion, in order, and the
// record that names the description file; a conversion from the reference
// file names none.
TEST_F(ConversionTest, TraceOfFullAndReferenceConversion) {
  panel_.Write(kTraceFile, "");
  ASSERT_EQ(Convert(nullptr, "N10 CYC12(1,2)").status, STATUS_OK);
  std::string trace = panel_.Read(kTraceFile);
  const std::string expected[] = {
      "\n\nNEUE EINGABEZEILE ===============> N10 CYC12(1,2)\n",
      "=======> Liste der Dateien aus wizard.ini erzeugen\n\n",
      "\n=======> a.ini nach Cycledaten scannen\n\n",
      "\n=======> Daten sind da, Block generieren \n",
      "\nINPUT: ====> N10 CYC12(1,2)\n\nUmsetz-Daten aus Datei ===> a.ini\n\niEntry = 5\n" +
          std::string(kCyc12Block) + "<" + std::string(56, '-'),
  };
  size_t at = 0;
  for (const std::string& entry : expected) {
    SCOPED_TRACE(entry);
    size_t found = trace.find(entry, at);
    ASSERT_NE(found, std::string::npos);
    at = found + entry.size();
  }
  EXPECT_EQ(at, trace.size());  // the record ends the file, without a newline

  std::string stored = kCyc12Block;
  stored.replace(stored.find("N10 CYC12(1,2,)"), 15, "CYC12(,,)");
  panel_.Write("run/ref.dat", "iEntry = 5\n" + stored + "\n");
  ASSERT_EQ(Convert("ref.dat", "N10 CYC12(7)").status, STATUS_OK);
  trace = panel_.Read(kTraceFile);
  EXPECT_NE(trace.find("\nUmsetz-Daten aus Datei ===> \n"), std::string::npos);
  EXPECT_EQ(trace.find("wizard.ini"), std::string::npos);
}

// Returns the call line of a block: the line before its end line.
std::string CallLineOf(const std::string& block) {
  size_t end = block.rfind(";#END#");
  if (end == std::string::npos || end == 0) return "";
  size_t start = block.rfind('\n', end - 2);
  start = start == std::string::npos ? 0 : start + 1;
  return block.substr(start, end - 1 - start);
}

// Values as the operator wrote them: a string or a value in parentheses is
// one value, whatever commas, blanks, ";" or ")" it holds, on the full path
// (a five-parameter template) and on the reference path (stored call
// CYC12(10,0,2,-5)).
TEST_F(ConversionTest, ValuesAsWrittenOnBothPaths) {
  panel_.Write("user/a.ini",
               "[DRL21]\nMname=MASK21\nDir=cma\nDname=drill.com\nOutput=OUT21\nAnzp=5\n");
  panel_.Write("dh/cma/drill.com",
               "//M(MASK21)\nDEF RTP,RFP\nDEF SDIS,DP,DTB\n//END\n"
               "OUTPUT(OUT21)\n  DRL21(RTP,RFP,SDIS,DP,DTB)\nEND_OUTPUT\n");
  panel_.Write("run/ref.dat",
               "iEntry = 4\n;NCG#MASK12#\\cma\\cycles.com#OUT12#*NCG;*RO*;*HD*\n"
               ";#####*NCG;*RO*;*HD*\nCYC12(10,0,2,-5)\n;#END#*NCG;*RO*;*HD*\n\n");
  struct Row {
    const char* refFile;  // null for the full path
    const char* line;
    const char* callLine;
  };
  const Row rows[] = {
      {nullptr, "N20 DRL21(R1*(2+3),4)", "N20 DRL21(R1*(2+3),4,,,)"},
      {nullptr, "N30 DRL21(SIN(30),1)", "N30 DRL21(SIN(30),1,,,)"},
      {nullptr, "N10 DRL21(\"A B\",1)", "N10 DRL21(\"A B\",1,,,)"},
      {nullptr, "N10 DRL21(\"A,B\",1)", "N10 DRL21(\"A,B\",1,,,)"},
      {nullptr, "N10 DRL21(\"A;B\",1) ;note", "N10 DRL21(\"A;B\",1,,,)"},
      {nullptr, "N10 DRL21(ATAN2(1,2),1,2,3,4,5,6)", "N10 DRL21(ATAN2(1,2),1,2,3,4)"},
      {nullptr, "N10 DRL21(SIN(30)", "N10 DRL21(SIN(30),,,,)"},
      {nullptr, "N10 DRL21(1,(2),3)M3", "N10 DRL21(1,(2),3,,)"},
      {nullptr, "N10 DRL21(\"x)\",\"a\tb\")", "N10 DRL21(\"X)\",\"A\tB\",,,)"},
      {nullptr, "N10 DRL21( \"A B\" , 1 ) ; note", "N10 DRL21(\"A B\",1,,,)"},
      {nullptr, "N10 DRL21(1,2)", "N10 DRL21(1,2,,,)"},
      {"ref.dat", "CYC12(1,SIN(30),2)", "CYC12(1,SIN(30),2,-5)"},
      {"ref.dat", "N10 CYC12(ATAN2(1,2),7)", "N10 CYC12(ATAN2(1,2),7,2,-5)"},
      {"ref.dat", "CYC12(\"A,B\",1,2,3,4,5)", "CYC12(\"A,B\",1,2,3)"},
      {"ref.dat", "CYC12(ATAN2(1,2),1,2,3,4)", "CYC12(ATAN2(1,2),1,2,3)"},
      {"ref.dat", "CYC12(\"A B\")", "CYC12(\"A B\",0,2,-5)"},
      {"ref.dat", "CYC12(1,2)M3(4)", "CYC12(1,2,2,-5)"},
      {"ref.dat", "N10 CYC12(\"A;B\") ;note", "N10 CYC12(\"A;B\",0,2,-5)"},
      {"ref.dat", "CYC12(SIN(30)", "CYC12(SIN(30),0,2,-5)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Outcome outcome = Convert(row.refFile, row.line);
    ASSERT_EQ(outcome.status, STATUS_OK);
    EXPECT_EQ(CallLineOf(outcome.text), row.callLine);
  }
}

// Files saved with a UTF-8 byte-order mark convert as without it: the mark
// would otherwise hide the first line's section header, mask marker or
// entry line.
TEST_F(ConversionTest, FilesWithAByteOrderMarkConvert) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string wizard = "[KOV_CycleWizard]\nINI_1=a.ini\n";
  const std::string description = panel_.Read("user/a.ini");
  const std::string dh = "[DHSTART]\nkovhome=..\\dh\n";
  const std::string mask = panel_.Read("dh/cma/cycles.com");
  std::string stored = kCyc12Block;
  stored.replace(stored.find("N10 CYC12(1,2,)"), 15, "CYC12(,,)");
  const std::string reference = "iEntry = 5\n" + stored + "\n";
  struct Row {
    const char* file;  // the one file written with the mark
    const char* refFile;
  };
  const Row rows[] = {
      {"user/wizard.ini", nullptr},   {"user/a.ini", nullptr},    {"oem/dh.ini", nullptr},
      {"dh/cma/cycles.com", nullptr}, {"run/ref.dat", "ref.dat"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    CleanupAllDllMemory();
    const std::string file = row.file;
    panel_.Write("user/wizard.ini", (file == "user/wizard.ini" ? bom : "") + wizard);
    panel_.Write("user/a.ini", (file == "user/a.ini" ? bom : "") + description);
    panel_.Write("oem/dh.ini", (file == "oem/dh.ini" ? bom : "") + dh);
    panel_.Write("dh/cma/cycles.com", (file == "dh/cma/cycles.com" ? bom : "") + mask);
    panel_.Write("run/ref.dat", (file == "run/ref.dat" ? bom : "") + reference);
    Outcome outcome = Convert(row.refFile, "N10 CYC12(1,2)");
    EXPECT_EQ(outcome.status, STATUS_OK);
    EXPECT_EQ(outcome.text, kCyc12Block);
    EXPECT_EQ(outcome.iEntry, 5);
  }
}

// An Anzp far beyond what a block holds reports the DEF count that
// differs, with its two trace entries, rather than a block too long.
TEST_F(ConversionTest, ALargeAnzpReportsTheDefCount) {
  panel_.Write(kTraceFile, "");
  for (const char* anzp : {"3000", "99999999999"}) {
    SCOPED_TRACE(anzp);
    CleanupAllDllMemory();
    panel_.Write("user/a.ini", std::string("[CYC12]\nMname=MASK12\nDir=cma\nDname=cycles.com\n"
                                           "Output=OUT12\nAnzp=") +
                                   anzp + "\n");
    Outcome outcome = Convert(nullptr, "N10 CYC12(1,2)");
    EXPECT_EQ(outcome.status, STATUS_DEF_COUNT_MISMATCH);
    EXPECT_FALSE(outcome.hasText);
    const std::string trace = panel_.Read(kTraceFile);
    EXPECT_NE(trace.find("====> ERROR: Anzahl DEF Variablen in ..\\dh\\cma\\cycles.com = 3"),
              std::string::npos);
    EXPECT_NE(trace.find(std::string("====> ERROR: Anzahl Param Variablen in *.ini Anzp = ") +
                         (anzp[0] == '3' ? "3000" : "2147483647")),
              std::string::npos);
    panel_.Write(kTraceFile, "");
  }
}

}  // namespace
}  // namespace torvix
