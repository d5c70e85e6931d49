// The five exports: argument checks, result ownership, the fallback of
// SetCycleForWizard and the per-conversion trace record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "support/test_support.h"
#include "text/memory.h"
#include "text/status_codes.h"

namespace torvix {
namespace {

using testing::LibraryTest;
using testing::PanelFixture;

// Where the trace goes while no dh.ini names a data root.
const char kTraceFile[] = "dh/clip.clp/ums_err.com";

// Returns the number of times pattern occurs in text.
size_t Occurrences(const std::string& text, const std::string& pattern) {
  size_t count = 0;
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
    ++count;
  return count;
}

// Returns a UTF-16 copy of an ASCII text, zero-terminated.
std::vector<TorvixWideChar> Wide(const std::string& text) {
  std::vector<TorvixWideChar> wide(text.begin(), text.end());
  wide.push_back(0);
  return wide;
}

// Returns a text allocated the way the library hands out results.
char* LibraryText(const char* content) {
  char* text = nullptr;
  AllocBuffer(&text, std::string(content).size() + 10);
  std::copy(content, content + std::string(content).size(), text);
  return text;
}

class ExportsTest : public LibraryTest {
 protected:
  PanelFixture panel_;
};

TEST_F(ExportsTest, CleanupAndFreeAlwaysSucceed) {
  EXPECT_EQ(CleanupAllDllMemory(), STATUS_OK);  // before any conversion
  EXPECT_EQ(CleanupAllDllMemory(), STATUS_OK);  // twice in a row
  EXPECT_EQ(MemCycleForWizardFree(nullptr), STATUS_OK);
  char* slot = nullptr;
  EXPECT_EQ(MemCycleForWizardFree(&slot), STATUS_OK);
  EXPECT_EQ(slot, nullptr);
  long before = AllocationFailureSeam::LiveBlocks();
  slot = LibraryText("block");
  EXPECT_EQ(MemCycleForWizardFree(&slot), STATUS_OK);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
}

// Statuses that end a conversion before any configuration is read.  The
// caller's result and iEntry stay as they were.
TEST_F(ExportsTest, ArgumentAndLineStatuses) {
  struct Case {
    const char* name;
    bool wide;
    const char* refFile;
    const char* line;  // null: no line
    bool nullResult;
    bool nullCounters;
    StatusCode status;
  };
  const Case cases[] = {
      {"8-bit empty line", false, nullptr, "", false, false, STATUS_NO_CYCLE_IN_INPUT},
      {"wide empty line", true, nullptr, "", false, false, STATUS_NO_CYCLE_IN_INPUT},
      {"wide null line converts as empty", true, nullptr, nullptr, false, false,
       STATUS_NO_CYCLE_IN_INPUT},
      {"8-bit null line", false, nullptr, nullptr, false, false, STATUS_BAD_ARGUMENT},
      {"8-bit null result", false, nullptr, "CYC12(1)", true, false, STATUS_BAD_ARGUMENT},
      {"8-bit null iEntry and lineCount", false, nullptr, "CYC12(1)", false, true,
       STATUS_BAD_ARGUMENT},
      {"wide null iEntry and lineCount", true, nullptr, "CYC12(1)", false, true,
       STATUS_BAD_ARGUMENT},
      {"8-bit line without call", false, nullptr, "N10 G0 X5", false, false,
       STATUS_NO_CYCLE_IN_INPUT},
      {"wide comment line", true, nullptr, ";CYC12(1)", false, false, STATUS_NO_CYCLE_IN_INPUT},
      {"reference path, line without call", false, "ref.dat", "N10", false, false,
       STATUS_NO_CYCLE_IN_INPUT},
      {"empty reference path is a reference path", false, "", "CYC12(1)", false, false,
       STATUS_DESCRIPTION_FAULTY},
      {"missing reference file", false, "..\\user\\none.dat", "CYC12(1)", false, false,
       STATUS_DESCRIPTION_FAULTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t iEntry = 77;
    int32_t lineCount = 0;
    int32_t* entryArg = c.nullCounters ? nullptr : &iEntry;
    int32_t* countArg = c.nullCounters ? nullptr : &lineCount;
    StatusCode status;
    if (c.wide) {
      TorvixBstr result = reinterpret_cast<TorvixBstr>(&iEntry);  // must stay untouched
      std::vector<TorvixWideChar> wide = Wide(c.line != nullptr ? c.line : "");
      status = VbCycleForWizard(c.line != nullptr ? wide.data() : nullptr,
                                c.nullResult ? nullptr : &result, entryArg, countArg);
      EXPECT_EQ(result, reinterpret_cast<TorvixBstr>(&iEntry));
    } else {
      char* result = nullptr;
      status = SetCycleForWizard(c.refFile, c.line, c.nullResult ? nullptr : &result, entryArg,
                                 countArg);
      EXPECT_EQ(result, nullptr);
    }
    EXPECT_EQ(status, c.status);
    if (c.status != STATUS_DESCRIPTION_FAULTY) {
      EXPECT_EQ(iEntry, 77);
    }
  }
}

// A wide line that converts to more than 511 bytes is refused whole.
TEST_F(ExportsTest, OverlongWideLineIsRefused) {
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  TorvixBstr result = nullptr;
  std::vector<TorvixWideChar> line = Wide("CYC12(" + std::string(505, '1') + ")");
  EXPECT_EQ(VbCycleForWizard(line.data(), &result, &iEntry, &lineCount), STATUS_TEXT_TOO_LONG);
  EXPECT_EQ(result, nullptr);
  // 511 bytes pass the analysis and reach the configuration (none here).
  line = Wide("CYC12(" + std::string(504, '1') + ")");
  StatusCode status = VbCycleForWizard(line.data(), &result, &iEntry, &lineCount);
  EXPECT_NE(status, STATUS_TEXT_TOO_LONG);
  EXPECT_NE(status, STATUS_OK);
  EXPECT_EQ(result, nullptr);
}

// With the trace file present, every conversion writes exactly one
// per-conversion record, also when it ends with 1003 or 2000; the entry
// of a new input line is written only for a non-empty line that passed the
// argument checks.
TEST_F(ExportsTest, EveryConversionWritesOneTraceRecord) {
  struct Case {
    const char* name;
    const char* line;
    bool nullResult;
    const char* expected;  // the end of the trace file
    size_t newLineEntries;
  };
  const Case cases[] = {
      {"null line", nullptr, false,
       "\nINPUT: ====> (null)\nUmsezen Fehlgeschlagen ERROR ====> 1003", 0},
      {"null result", "CYC12(1)", true,
       "\nINPUT: ====> CYC12(1)\nUmsezen Fehlgeschlagen ERROR ====> 1003", 0},
      {"empty line", "", false, "\nINPUT: ====> \nUmsezen Fehlgeschlagen ERROR ====> 2000", 0},
      {"no call", "n10 g0", false, "\nINPUT: ====> n10 g0\nUmsezen Fehlgeschlagen ERROR ====> 2000",
       1},
  };
  const std::string recordEnd = "\n<" + std::string(56, '-');
  panel_.Write(kTraceFile, "old content");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t iEntry = 0;
    int32_t lineCount = 0;
    char* result = nullptr;
    SetCycleForWizard(nullptr, c.line, c.nullResult ? nullptr : &result, &iEntry, &lineCount);
    std::string trace = panel_.Read(kTraceFile);
    EXPECT_EQ(Occurrences(trace, "old content"), 0u);
    EXPECT_EQ(Occurrences(trace, "INPUT: ====>"), 1u);
    EXPECT_EQ(Occurrences(trace, "NEUE EINGABEZEILE"), c.newLineEntries);
    std::string tail = std::string(c.expected) + recordEnd;
    ASSERT_GE(trace.size(), tail.size());
    EXPECT_EQ(trace.substr(trace.size() - tail.size()), tail);
  }
  if (::testing::Test::HasFailure()) return;
  // The entry of a new line shows the line as the caller passed it.
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  char* result = nullptr;
  SetCycleForWizard(nullptr, "n10 g0", &result, &iEntry, &lineCount);
  EXPECT_EQ(Occurrences(panel_.Read(kTraceFile), "\n\nNEUE EINGABEZEILE ===============> n10 g0\n"),
            1u);
}

// A failed conversion from the reference file: without the trace file its
// own status comes back and *result is left alone; with the trace file the
// caller's text is released, the full conversion answers and the tables
// are emptied afterwards.
TEST_F(ExportsTest, ReferenceFallbackOnlyWhileTracing) {
  panel_.Write("run/ref.dat",
               "iEntry = 4\n;NCG#OTHER#\\d\\f.com#O#*NCG;*RO*;*HD*\n"
               ";##*NCG;*RO*;*HD*\nOTHER()\n;#END#*NCG;*RO*;*HD*\n\n");
  panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=cycles.ini\n");
  panel_.Write("user/cycles.ini", "[OTHER]\nMname=X\n");
  int32_t iEntry = 9;
  int32_t lineCount = 0;

  // Without trace: 2002 from the reference path, the caller's text stays.
  char* callerText = LibraryText("earlier result");
  char* result = callerText;
  EXPECT_EQ(SetCycleForWizard("ref.dat", "CYC12(1)", &result, &iEntry, &lineCount),
            STATUS_DESCRIPTION_FAULTY);
  EXPECT_EQ(result, callerText);
  EXPECT_EQ(FileListReady, 0);  // the full path did not run
  MemCycleForWizardFree(&result);

  // With trace: the full conversion runs (CYC12 is in no description
  // file: 2001), the caller's text is released, the tables are empty.
  panel_.Write(kTraceFile, "");
  long before = AllocationFailureSeam::LiveBlocks();
  result = LibraryText("earlier result");
  EXPECT_EQ(SetCycleForWizard("ref.dat", "CYC12(1)", &result, &iEntry, &lineCount),
            STATUS_NOT_FOUND);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(iEntry, 4);
  EXPECT_EQ(FileListReady, 0);
  EXPECT_EQ(IniFileList.count, 0);
  EXPECT_EQ(DescriptionFileCache.count, 0);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), before);
  // Two records: the reference path and the full conversion.
  EXPECT_EQ(Occurrences(panel_.Read(kTraceFile), "INPUT: ====> CYC12(1)\n"), 2u);
}

// A description list that names no file at all gives "not found", never
// success without a block; iEntry is set from the empty record.
TEST_F(ExportsTest, ListWithoutFileNamesIsNotFound) {
  panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_X=cycles.ini\nINI_1=\"  \"\n");
  int32_t iEntry = 9;
  int32_t lineCount = 0;
  char* result = nullptr;
  EXPECT_EQ(SetCycleForWizard(nullptr, "CYC12(1)", &result, &iEntry, &lineCount), STATUS_NOT_FOUND);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(iEntry, 4);
  TorvixBstr wide = nullptr;
  std::vector<TorvixWideChar> line = Wide("CYC12(1)");
  EXPECT_EQ(VbCycleForWizard(line.data(), &wide, &iEntry, &lineCount), STATUS_NOT_FOUND);
  EXPECT_EQ(wide, nullptr);
}

// Listed files that all lack the cycle: the status of the last lookup
// (here a listed file that exists nowhere: -1), iEntry 4.
TEST_F(ExportsTest, CycleInNoListedFileGivesLastLookupStatus) {
  panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=a.ini\nINI_2=missing.ini\n");
  panel_.Write("oem/a.ini", "[OTHER]\nMname=X\n");
  int32_t iEntry = 9;
  int32_t lineCount = 0;
  char* result = nullptr;
  EXPECT_EQ(SetCycleForWizard(nullptr, "CYC12(1)", &result, &iEntry, &lineCount),
            STATUS_FILE_NOT_FOUND);
  EXPECT_EQ(iEntry, 4);
  panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_2=missing.ini\nINI_1=a.ini\n");
  CleanupAllDllMemory();
  EXPECT_EQ(SetCycleForWizard(nullptr, "CYC12(1)", &result, &iEntry, &lineCount), STATUS_NOT_FOUND);
  EXPECT_EQ(result, nullptr);
}

}  // namespace
}  // namespace torvix
