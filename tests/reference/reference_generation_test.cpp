// Reference file generation: the record format, the list of cycle names
// and the generation run on a small panel.
#include "reference/reference_generation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blockgen/mask_cache.h"
#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "reference/cycle_name_list.h"
#include "reference/write_batch.h"
#include "support/test_support.h"
#include "text/file_io.h"
#include "text/memory.h"
#include "text/status_codes.h"
#include "trace/trace.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::LibraryTest;
using testing::PanelFixture;

// Returns the names of CycleNameList in list order.
std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  for (int i = 0; i < CycleNameList.count; ++i) names.emplace_back(CycleNameList.entries[i].name);
  return names;
}

// Returns the temporary files ("*.tmp") left in a folder of the panel.
std::vector<std::string> TemporaryFiles(PanelFixture& panel, const std::string& folder) {
  std::vector<std::string> left;
  for (const std::string& name : panel.dir().List(folder))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) left.push_back(name);
  return left;
}
const std::vector<std::string> kNone;

// Adds a name the way the scan does (the name is changed in place).
StatusCode Add(const std::string& name) {
  std::vector<char> text(name.begin(), name.end());
  text.push_back('\0');
  return AddCycleName(text.data());
}

class ReferenceGenerationTest : public LibraryTest {
 protected:
  void TearDown() override {
    ReferenceWriteFailureSeam::FailAt(0);
    FlushFailureSeam::Set(false);
    LibraryTest::TearDown();
  }
  PanelFixture panel_;
};

// One record: the entry line, every line of the text ended by LF, an
// empty line.
TEST_F(ReferenceGenerationTest, RecordFormat) {
  struct Case {
    const char* name;
    std::string text;
    int entryValue;
    std::string expected;
  };
  const std::string longLine(300, 'x');
  const Case cases[] = {
      {"block of a converted cycle",
       ";NCG#M#\\d\\f#O#*NCG;*RO*;*HD*\n;##*NCG;*RO*;*HD*\nCYC12()\n"
       ";#END#*NCG;*RO*;*HD*\n",
       5,
       "iEntry = 5\n;NCG#M#\\d\\f#O#*NCG;*RO*;*HD*\n;##*NCG;*RO*;*HD*\nCYC12()\n"
       ";#END#*NCG;*RO*;*HD*\n\n"},
      {"failed cycle: its name", "CYC12()", 0, "iEntry = 0\nCYC12()\n\n"},
      {"CR LF and CR end lines", "A\r\nB\rC\n", 4, "iEntry = 4\nA\nB\nC\n\n"},
      {"empty line inside kept", "A\n\nB\n", 4, "iEntry = 4\nA\n\nB\n\n"},
      {"negative entry value", "A", -3, "iEntry = -3\nA\n\n"},
      {"line cut at 254 characters", longLine + "\nB\n", 4,
       "iEntry = 4\n" + std::string(254, 'x') + "\nB\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = panel_.Path("run/record.dat");
    int descriptor = OpenFile(path.c_str(), "wb+");
    ASSERT_NE(descriptor, -1);
    EXPECT_EQ(WriteReferenceRecord(descriptor, c.text.c_str(), c.entryValue), STATUS_OK);
    CloseFile(descriptor);
    EXPECT_EQ(panel_.Read("run/record.dat"), c.expected);
  }
}

TEST_F(ReferenceGenerationTest, RecordWriteFailures) {
  std::string path = panel_.Path("run/record.dat");
  int descriptor = OpenFile(path.c_str(), "wb+");
  ASSERT_NE(descriptor, -1);
  // No buffer: nothing written.
  AllocationFailureSeam::FailAt(1);
  EXPECT_EQ(WriteReferenceRecord(descriptor, "A\n", 4), STATUS_NO_MEMORY);
  AllocationFailureSeam::Reset();
  // A write that does not reach the file is reported.
  ReferenceWriteFailureSeam::FailAt(2);
  EXPECT_EQ(WriteReferenceRecord(descriptor, "A\nB\n", 4), STATUS_WRITE_FAILED);
  CloseFile(descriptor);
  EXPECT_EQ(panel_.Read("run/record.dat"), "iEntry = 4\n");
  // A descriptor that cannot be written is reported as well.
  ReferenceWriteFailureSeam::FailAt(0);
  EXPECT_EQ(WriteReferenceRecord(-1, "A\n", 4), STATUS_WRITE_FAILED);
}

// Collected records reach the file as written one by one, also beyond the
// batch's capacity, and bytes the file refuses are reported at the latest
// when the batch ends.
TEST_F(ReferenceGenerationTest, BatchedRecordsReachTheFileOrFail) {
  std::string path = panel_.Path("run/record.dat");
  std::string longText;
  for (int i = 0; i < 800; ++i)
    longText += std::string(200, static_cast<char>('a' + i % 26)) + "\n";
  std::string expected;
  int descriptor = OpenFile(path.c_str(), "wb+");
  ASSERT_NE(descriptor, -1);
  BeginWriteBatch(descriptor);
  for (int record = 0; record < 3; ++record) {
    EXPECT_EQ(WriteReferenceRecord(descriptor, longText.c_str(), record), STATUS_OK);
    expected += "iEntry = " + std::to_string(record) + "\n" + longText + "\n";
  }
  EXPECT_TRUE(EndWriteBatch());
  CloseFile(descriptor);
  EXPECT_EQ(panel_.Read("run/record.dat"), expected);
  // A file open for reading only refuses every write.
  int readOnly = OpenFile(path.c_str(), "r");
  ASSERT_NE(readOnly, -1);
  BeginWriteBatch(readOnly);
  EXPECT_EQ(WriteReferenceRecord(readOnly, "A\n", 4), STATUS_OK);  // collected
  EXPECT_FALSE(EndWriteBatch());
  CloseFile(readOnly);
}

// Names are trimmed, empty and comment names ignored, and a name already
// listed in any case is not added again; its first spelling stays.
TEST_F(ReferenceGenerationTest, NameListKeepsFirstOfEqualNames) {
  const std::string longName(70, 'L');
  const char* const added[] = {"  CYC12()  ", "cyc12()", "CYC13()", "",
                               "   ",         ";X()",    "Cyc13()", "UT3()"};
  for (const char* name : added) EXPECT_EQ(Add(name), STATUS_OK) << name;
  // Long names: equal ones once, ones that differ only late both.
  EXPECT_EQ(Add(longName + "A()"), STATUS_OK);
  EXPECT_EQ(Add(longName + "a()"), STATUS_OK);
  EXPECT_EQ(Add(longName + "B()"), STATUS_OK);
  std::vector<std::string> expected = {"CYC12()", "CYC13()", "UT3()", longName + "A()",
                                       longName + "B()"};
  EXPECT_EQ(ListedNames(), expected);
  for (int i = 0; i < CycleNameList.count; ++i) EXPECT_EQ(CycleNameList.entries[i].index, i);

  // Read back by index, cut to the capacity.
  char buffer[8] = {};
  int capacity = 8;
  EXPECT_EQ(GetCycleName(0, buffer, &capacity), 7);
  EXPECT_EQ(capacity, 7);
  EXPECT_STREQ(buffer, "CYC12()");
  capacity = 4;
  EXPECT_EQ(GetCycleName(1, buffer, &capacity), 3);
  EXPECT_STREQ(buffer, "CYC");
  capacity = 8;
  EXPECT_EQ(GetCycleName(5, buffer, &capacity), 0);
  EXPECT_EQ(capacity, 0);

  ReleaseCycleNameList();
  EXPECT_EQ(CycleNameList.count, 0);
  EXPECT_EQ(CycleNameList.entries, nullptr);
}

// The duplicate test finds a name stored in another case, also once the
// hash slots have grown.
TEST_F(ReferenceGenerationTest, DuplicateTestFindsEqualNames) {
  for (const char* name : {"CYC12()", "CYC13()", "cyc12()", "CYC14()", "cyc14()", "Cyc13()",
                           "CYC15()", "cyc15()", "CYC16()"})
    EXPECT_EQ(Add(name), STATUS_OK) << name;
  EXPECT_EQ(ListedNames(),
            (std::vector<std::string>{"CYC12()", "CYC13()", "CYC14()", "CYC15()", "CYC16()"}));
  // Many names: the hash slots grow and still find every one.
  for (int i = 0; i < 600; ++i) EXPECT_EQ(Add("N" + std::to_string(i) + "()"), STATUS_OK);
  for (int i = 0; i < 600; i += 37) EXPECT_EQ(Add("n" + std::to_string(i) + "()"), STATUS_OK);
  EXPECT_EQ(CycleNameList.count, 605);
}

// Without memory a name is missing from the list, and the list stays as it
// was.
TEST_F(ReferenceGenerationTest, NameThatCannotBeAddedLeavesListIntact) {
  ASSERT_EQ(Add("CYC12()"), STATUS_OK);
  long before = AllocationFailureSeam::LiveBlocks();
  for (long k = 1; k <= 2; ++k) {
    AllocationFailureSeam::FailAt(k);
    EXPECT_EQ(Add("CYC13()"), STATUS_NO_MEMORY) << k;
    AllocationFailureSeam::Reset();
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"CYC12()"});
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
  }
  EXPECT_EQ(Add("CYC13()"), STATUS_OK);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"CYC12()", "CYC13()"}));
}

// A small panel: two listed description files (a.ini in user and oem,
// b.ini in user), one listed file that exists nowhere, and one mask file.
// The mask of CYC14 is named in mixed case.
void WritePanel(PanelFixture& panel) {
  panel.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=a.ini\nINI_2=b.ini\n");
  panel.Write("oem/wizard.ini", "[KOV_CycleWizard]\nINI_1=A.INI\nINI_2=nowhere.ini\n");
  panel.Write("user/a.ini",
              "[CYC12]\nString=Bohren zentrisch\nMname=MASK12\nDir=cma\nDname=cycles.com\n"
              "Output=OUT12\nAnzp=3\nCode_typ=1\n"
              "[BAD]\nDir=cma\n");
  panel.Write("oem/a.ini",
              "[cyc12]\nMname=OTHER\n"
              "[CYC14]\nMname=Mask14\nDir=cma\nDname=cycles.com\nOutput=OUT14\nAnzp=1\n");
  panel.Write("user/b.ini",
              "  [CYC13] ; comment\nMname=MASK13\nDir=cma\nDname=cycles.com\nOutput=OUT13\n"
              "Version=2\nAnzp=1\n[CYC12\nMname=X\n[cyc12]\n");
  panel.Write("dh/cma/cycles.com",
              "//M(MASK12/Bohren/)\nDEF P1=(1,2), P2\nDEF P3\nX\n"
              "OUTPUT(OUT12)\nCYC12(P1,P2,P3)\nEND_OUTPUT\n"
              "//M(MASK13)\nDEF Q1\nX\nOUTPUT(OUT13,2)\nCYC13(Q1)\nEND_OUTPUT\n"
              "//M(Mask14)\nDEF R1\nX\nOUTPUT(OUT14)\nCYC14(R1)\nEND_OUTPUT\n");
}

// The reference file of WritePanel: records in the order of the list, the
// directories and the sections; a cycle met again (in another case, in
// another directory or file) is recorded once, at its first position; a
// cycle that cannot be converted is recorded with entry value 0.
const char kPanelReference[] =
    "iEntry = 5\n"
    ";NCG#MASK12#\\cma\\cycles.com#OUT12#*NCG;*RO*;*HD*\n"
    ";####*NCG;*RO*;*HD*\n"
    "Bohren zentrisch\n"
    "CYC12(,,)\n"
    ";#END#*NCG;*RO*;*HD*\n"
    "\n"
    "iEntry = 0\n"
    "BAD()\n"
    "\n"
    "iEntry = 4\n"
    ";NCG#Mask14#\\cma\\cycles.com#OUT14#*NCG;*RO*;*HD*\n"
    ";##*NCG;*RO*;*HD*\n"
    "CYC14()\n"
    ";#END#*NCG;*RO*;*HD*\n"
    "\n"
    "iEntry = 4\n"
    ";NCG#MASK13#\\cma\\cycles.com#OUT13#2#*NCG;*RO*;*HD*\n"
    ";##*NCG;*RO*;*HD*\n"
    "CYC13()\n"
    ";#END#*NCG;*RO*;*HD*\n"
    "\n";

// Where the trace goes while no dh.ini names a data root.
const char kTraceFile[] = "dh/clip.clp/ums_err.com";

TEST_F(ReferenceGenerationTest, WritesOneRecordPerCycle) {
  WritePanel(panel_);
  panel_.Write("run/ref.dat", "old reference file");
  EXPECT_EQ(GenRefDatForWizard("ref.dat"), STATUS_OK);
  EXPECT_EQ(panel_.Read("run/ref.dat"), kPanelReference);
  EXPECT_EQ(TemporaryFiles(panel_, "run"), kNone);
  EXPECT_EQ(RefGenActive, 0);
  EXPECT_EQ(CycleNameList.count, 0);
  EXPECT_EQ(IniFileList.count, 0);
  EXPECT_EQ(DescriptionFileCache.count, 0);
  EXPECT_EQ(MaskFileCache.count, 0);
}

// While tracing, the collection of the names writes nothing, every
// conversion writes its usual record, and the run ends with its two
// closing entries; the trace flag is back at the end.
TEST_F(ReferenceGenerationTest, TraceOfARun) {
  WritePanel(panel_);
  panel_.Write(kTraceFile, "");
  EXPECT_EQ(GenRefDatForWizard("..\\run\\ref.dat"), STATUS_OK);
  EXPECT_EQ(TraceEnabled, 1);
  std::string trace = panel_.Read(kTraceFile);
  EXPECT_EQ(trace.find(" Datei -> gefunden "), std::string::npos);  // wizard.ini read silently
  size_t records = 0;
  for (size_t at = trace.find("INPUT: ====> "); at != std::string::npos;
       at = trace.find("INPUT: ====> ", at + 1))
    ++records;
  EXPECT_EQ(records, 4u);
  const std::string end =
      "\n\nReferenzdatei Erzeugen ENDE <==========..\\run\\ref.dat\n"
      "\n ============> INPUT AUSWERTEN <==========\n";
  ASSERT_GE(trace.size(), end.size());
  EXPECT_EQ(trace.substr(trace.size() - end.size()), end);
  EXPECT_EQ(panel_.Read("run/ref.dat"), kPanelReference);
}

// No names: no file is created or changed, the status is 0, and the run
// still closes its trace.
TEST_F(ReferenceGenerationTest, NoNamesNoFile) {
  panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=nowhere.ini\n");
  EXPECT_EQ(GenRefDatForWizard("new.dat"), STATUS_OK);
  EXPECT_FALSE(panel_.dir().Exists("run/new.dat"));
  panel_.Write("run/ref.dat", "old reference file");
  panel_.Write(kTraceFile, "");
  EXPECT_EQ(GenRefDatForWizard("ref.dat"), STATUS_OK);
  EXPECT_EQ(panel_.Read("run/ref.dat"), "old reference file");
  EXPECT_NE(panel_.Read(kTraceFile).find("Referenzdatei Erzeugen ENDE <==========ref.dat"),
            std::string::npos);
  // Without any wizard.ini the run fails before it collects anything.
  panel_.dir().Remove("user/wizard.ini");
  EXPECT_EQ(GenRefDatForWizard("ref.dat"), STATUS_NOT_FOUND);
  EXPECT_EQ(panel_.Read("run/ref.dat"), "old reference file");
}

// A reference file that cannot be written whole is reported, and the
// previous file stays as it was; no temporary file is left behind.
TEST_F(ReferenceGenerationTest, FailedWriteKeepsPreviousFile) {
  WritePanel(panel_);
  panel_.Write("run/ref.dat", "old reference file");
  for (long k : {1L, 2L, 9L, 20L}) {
    SCOPED_TRACE(k);
    ReferenceWriteFailureSeam::FailAt(k);
    EXPECT_EQ(GenRefDatForWizard("ref.dat"), STATUS_WRITE_FAILED);
    ReferenceWriteFailureSeam::FailAt(0);
    EXPECT_EQ(panel_.Read("run/ref.dat"), "old reference file");
    EXPECT_EQ(TemporaryFiles(panel_, "run"), kNone);
  }
  // Written whole, but it cannot be flushed to the disk: it must not take
  // the reference file's place.
  FlushFailureSeam::Set(true);
  EXPECT_EQ(GenRefDatForWizard("ref.dat"), STATUS_WRITE_FAILED);
  FlushFailureSeam::Set(false);
  EXPECT_EQ(panel_.Read("run/ref.dat"), "old reference file");
  EXPECT_EQ(TemporaryFiles(panel_, "run"), kNone);
  // The temporary file cannot be created (its folder is missing).
  EXPECT_EQ(GenRefDatForWizard("..\\nofolder\\ref.dat"), STATUS_WRITE_FAILED);
  EXPECT_FALSE(panel_.dir().Exists("nofolder"));
  // The reference path names a folder: written, but it cannot be replaced.
  EXPECT_EQ(GenRefDatForWizard("..\\run"), STATUS_WRITE_FAILED);
  EXPECT_EQ(TemporaryFiles(panel_, "."), kNone);
  // No path at all.
  EXPECT_EQ(GenRefDatForWizard(""), STATUS_WRITE_FAILED);
  EXPECT_EQ(GenRefDatForWizard(nullptr), STATUS_WRITE_FAILED);
  EXPECT_EQ(TemporaryFiles(panel_, "run"), kNone);
  // A run that succeeds replaces the file.
  EXPECT_EQ(GenRefDatForWizard("ref.dat"), STATUS_OK);
  EXPECT_EQ(panel_.Read("run/ref.dat"), kPanelReference);
}

// Any single allocation of a run can fail: nothing stays allocated, the
// flags are back, and a run that reports a failure leaves the previous
// file as it was.
TEST_F(ReferenceGenerationTest, EveryFailedAllocation) {
  WritePanel(panel_);
  panel_.Write("run/ref.dat", "old reference file");
  long before = AllocationFailureSeam::LiveBlocks();
  AllocationFailureSeam::Reset();
  ASSERT_EQ(GenRefDatForWizard("ref.dat"), STATUS_OK);
  for (AllocationFailureDriver failing; failing.Next();) {
    SCOPED_TRACE(failing.k());
    panel_.Write("run/ref.dat", "old reference file");
    StatusCode status = STATUS_OK;
    failing.Run([&] { status = GenRefDatForWizard("ref.dat"); });
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
    EXPECT_EQ(RefGenActive, 0);
    EXPECT_EQ(TemporaryFiles(panel_, "run"), kNone);
    if (status != STATUS_OK) {
      EXPECT_EQ(status, STATUS_NO_MEMORY);
      EXPECT_EQ(panel_.Read("run/ref.dat"), "old reference file");
    } else {
      // A run that reports success wrote the whole, correct file: no
      // allocation failure may turn into a record of a failed cycle.
      EXPECT_EQ(panel_.Read("run/ref.dat"), kPanelReference);
    }
  }
}

// One copy of a description file: its section names in order, the text
// handed to the description cache; a missing file is no failure, and a
// name that cannot be added for lack of memory fails the scan (so that the
// run cannot write a reference file that silently lacks it).
TEST_F(ReferenceGenerationTest, ScanOfOneDescriptionFile) {
  WritePanel(panel_);
  EXPECT_EQ(ScanDescriptionFile(0, "..\\user\\b.ini"), STATUS_OK);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"CYC13()", "cyc12()"}));
  EXPECT_EQ(DescriptionFileCache.count, 1);
  EXPECT_EQ(ScanDescriptionFile(1, "..\\oem\\b.ini"), STATUS_OK);  // missing
  EXPECT_EQ(DescriptionFileCache.count, 1);

  CleanupAllDllMemory();
  long before = AllocationFailureSeam::LiveBlocks();
  AllocationFailureSeam::FailAt(4);  // text, line, section, then the first name's copy
  EXPECT_EQ(ScanDescriptionFile(0, "..\\user\\b.ini"), STATUS_NO_MEMORY);
  AllocationFailureSeam::Reset();
  EXPECT_EQ(CycleNameList.count, 0);
  EXPECT_EQ(DescriptionFileCache.count, 0);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
}

// The status of one scan by what the file holds: only a lack of memory
// for the text is a failure; a readable file is cached even without any
// section.
TEST_F(ReferenceGenerationTest, ScanStatusByFile) {
  panel_.Write("user/empty.ini", "");
  panel_.Write("user/plain.ini", "Mname=X\n[NOCLOSE\n ; [C1]\n");
  struct Case {
    const char* path;
    long failAllocation;  // 0: none
    StatusCode status;
    int cached;
    const char* why;
  };
  const Case cases[] = {
      {"..\\user\\missing.ini", 0, STATUS_OK, 0, "missing file skipped"},
      {"..\\user\\empty.ini", 0, STATUS_OK, -1, "empty file skipped"},
      {"..\\user\\plain.ini", 0, STATUS_OK, 1, "no sections, text still cached"},
      {"..\\user\\plain.ini", 1, STATUS_FILE_BUFFER_FAILED, 0, "no memory for the text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CleanupAllDllMemory();
    if (c.failAllocation != 0) AllocationFailureSeam::FailAt(c.failAllocation);
    EXPECT_EQ(ScanDescriptionFile(0, c.path), c.status);
    AllocationFailureSeam::Reset();
    EXPECT_EQ(CycleNameList.count, 0);
    if (c.cached >= 0) {
      EXPECT_EQ(DescriptionFileCache.count, c.cached);
    }
  }
}

// Round trip: each line converted from the generated reference file gives
// what the full conversion gives, except where the conversions are meant
// to differ.
TEST_F(ReferenceGenerationTest, ReferenceFileAgreesWithFullConversion) {
  WritePanel(panel_);
  ASSERT_EQ(GenRefDatForWizard("ref.dat"), STATUS_OK);
  struct Case {
    const char* line;
    StatusCode fullStatus;  // the reference conversion always succeeds
    const char* why;        // why the two differ, when they do
  };
  const Case cases[] = {
      {"CYC12()", STATUS_OK, nullptr},
      {"N10 CYC12(1,2)", STATUS_OK, nullptr},
      {"N10 CYC12(1,2,)", STATUS_OK, nullptr},
      {"CYC12(1,,3)", STATUS_OK, nullptr},
      {"N10 CYC12(1,2,3,4,5)", STATUS_OK, nullptr},
      {"CYC12(1)X10", STATUS_OK, nullptr},
      {"/N30 CYC13(7)", STATUS_OK, nullptr},
      {"CYC14()", STATUS_OK, nullptr},
      // The value call upper-cases the mask-file lines, so a mask named in
      // mixed case is never found with values; the stored block has it.
      {"CYC14(1)", STATUS_MASK_NOT_FOUND, "mixed-case Mname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int32_t refEntry = 0;
    int32_t refLines = 0;
    char* fromReference = nullptr;
    ASSERT_EQ(SetCycleForWizard("ref.dat", c.line, &fromReference, &refEntry, &refLines),
              STATUS_OK);
    int32_t fullEntry = 0;
    int32_t fullLines = 0;
    char* full = nullptr;
    ASSERT_EQ(SetCycleForWizard(nullptr, c.line, &full, &fullEntry, &fullLines), c.fullStatus);
    if (c.why == nullptr) {
      ASSERT_NE(full, nullptr);
      EXPECT_STREQ(fromReference, full);
      EXPECT_EQ(refEntry, fullEntry);
      EXPECT_EQ(refLines, fullLines);
    } else {
      EXPECT_EQ(full, nullptr) << c.why;
      EXPECT_NE(std::string(fromReference).find("\nCYC14(1)\n"), std::string::npos);
    }
    MemCycleForWizardFree(&fromReference);
    MemCycleForWizardFree(&full);
  }
}

}  // namespace
}  // namespace torvix
