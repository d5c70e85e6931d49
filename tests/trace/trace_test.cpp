#include "trace/trace.h"

#include <gtest/gtest.h>

#include <string>

#include "config/search_order.h"
#include "support/test_support.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::PanelFixture;

// Without a dh.ini the trace file lies in ..\dh\clip.clp below the run
// folder of the fixture.
const char kTraceFile[] = "dh/clip.clp/ums_err.com";

// The ERSTELLT line is the text of FixedClock, so both have to change together.
const std::string kBanner =
    "\n----------------------------------------------------"
    "\n      TRACE TORVIX.DLL: Ver. 1.1   28.04.2004\n"
    "         ERSTELLT: Wed Apr 07 09:05:03 2004\n"
    "----------------------------------------------------\n";
const std::string kOpen = "\n" + std::string(56, '-') + ">";
// A failed record needs the leading newline because its status line ends without one; kClose has
// none because the text before it already ends its line.
const std::string kCloseFailed = "\n<" + std::string(56, '-');
const std::string kClose = "<" + std::string(56, '-');

// Weekday and month count from 0 and the day from 1, so {3, 3, 7, ...} is Wed Apr 07. Day, hour,
// minute and second have one digit each, which makes the zero padding visible in the banner.
platform::LocalTime FixedClock() { return {3, 3, 7, 9, 5, 3, 2004}; }

// A panel with the trace file present (empty) and a fixed banner clock.
class TraceTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    platform::SetEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, nullptr);
    TraceClockSeam::Set(FixedClock);
    panel_.Write(kTraceFile, "");
  }
  void TearDown() override {
    platform::SetEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, nullptr);
    TraceClockSeam::Reset();
    LibraryTest::TearDown();
  }
  std::string Trace() const { return panel_.Read(kTraceFile); }
  void ClearTrace() { panel_.Write(kTraceFile, ""); }

  PanelFixture panel_;
};

TEST(FormatCreationTime, FixedEnglishFormWithZeroPaddedFields) {
  struct Case {
    platform::LocalTime time;
    const char* text;
    const char* proves;
  };
  // The last row shows that values are limited to the width of their field, not to a valid time:
  // day 123 becomes 99, hour -4 becomes 00 and year 12345 becomes 9999, but minute 60 stays since
  // it has two digits. The text is 24 characters long in each row.
  const Case cases[] = {
      {{3, 3, 7, 9, 5, 3, 2004}, "Wed Apr 07 09:05:03 2004", "day below 10 gets a leading zero"},
      {{0, 0, 1, 0, 0, 0, 2000}, "Sun Jan 01 00:00:00 2000", "first names, midnight"},
      {{6, 11, 31, 23, 59, 59, 1999}, "Sat Dec 31 23:59:59 1999", "last names, end of day"},
      {{9, -1, 123, -4, 60, 7, 12345},
       "??? ??? 99 00:60:07 9999",
       "a broken clock never widens the text"},
  };
  for (const Case& c : cases) {
    char text[kCreationTimeCapacity];
    FormatCreationTime(c.time, text);
    EXPECT_STREQ(text, c.text) << c.proves;
  }
}

TEST(BuildTracePath, DataRootFollowedByTraceFileName) {
  const std::string root238(238, 'r');
  struct Case {
    std::string root;
    bool fits;
    std::string path;
    const char* proves;
  };
  const Case cases[] = {
      {"D:\\data", true, "D:\\data\\clip.clp\\ums_err.com", "no separator added"},
      {"D:\\data\\", true, "D:\\data\\\\clip.clp\\ums_err.com", "no separator removed"},
      {"", true, "..\\dh\\clip.clp\\ums_err.com", "empty root means ..\\dh"},
      {root238, true, root238 + "\\clip.clp\\ums_err.com", "259 characters fit"},
      {root238 + "r", false, "", "260 characters name no file"},
  };
  for (const Case& c : cases) {
    char path[kTracePathCapacity];
    EXPECT_EQ(BuildTracePath(c.root.c_str(), path), c.fits) << c.proves;
    // The path is compared on refusal too: the buffer must then hold an empty string, not a
    // shortened path.
    EXPECT_EQ(std::string(path), c.path) << c.proves;
  }
}

TEST_F(TraceTest, StartTraceTruncatesAndWritesBanner) {
  panel_.Write(kTraceFile, "trace of the previous call\n");
  EXPECT_EQ(StartTrace(ReadDataRoot), 1);
  EXPECT_EQ(TraceEnabled, 1);
  EXPECT_EQ(Trace(), kBanner);
}

TEST_F(TraceTest, WithoutTraceFileNothingIsCreated) {
  panel_.dir().Remove(kTraceFile);
  // A value left over from an earlier call; StartTrace has to clear it, not just leave it alone.
  TraceEnabled = 1;
  EXPECT_EQ(StartTrace(ReadDataRoot), 0);
  EXPECT_EQ(TraceEnabled, 0);
  TraceEntry("A");
  int iEntry = 4;
  TraceConversion(STATUS_OK, "CYC12()", "", &iEntry, nullptr);
  EXPECT_FALSE(panel_.dir().Exists(kTraceFile));

  // A trace file that cannot be opened for writing (here a folder of that
  // name) leaves the trace off as well.
  panel_.dir().MakeDir(kTraceFile);
  TraceEnabled = 1;
  EXPECT_EQ(StartTrace(ReadDataRoot), 0);
  EXPECT_EQ(TraceEnabled, 0);
}

TEST_F(TraceTest, TraceFollowsDataRootOfDhIni) {
  // With a data root the file below ..\dh is no longer the trace file.
  panel_.Write("user/dh.ini", "[DHSTART]\nkovhome=" + panel_.Path("data") + "\n");
  // StartTrace needs the trace file below the new root as well, so it is put there first.
  panel_.Write("data/clip.clp/ums_err.com", "");
  EXPECT_EQ(StartTrace(ReadDataRoot), 1);
  TraceEntry("A");
  EXPECT_EQ(panel_.Read("data/clip.clp/ums_err.com"), kBanner + "A\n");
  EXPECT_EQ(Trace(), "");

  // A dh.ini that names no data root (status 2001) switches the trace off.
  panel_.Write("user/dh.ini", "[OTHER]\nkovhome=x\n");
  // The key kovhome is present but stands in another section, so it does not count as a data root.
  EXPECT_EQ(StartTrace(ReadDataRoot), 0);
  EXPECT_EQ(Trace(), "");
}

// TORVIX_TRACE_FILE, set by the process after the library was loaded and
// read at every write: a file of the caller's instead of the panel's trace
// file, or no trace at all; either way the panel's trace file stays as it
// was.
TEST_F(TraceTest, TraceFileSettingRedirectsOrSwitchesOff) {
  const std::string own = panel_.Path("own.com");
  const std::string tooLong = panel_.Path(std::string(260, 'o'));
  struct Case {
    std::string value;
    bool ownExists;
    int enabled;
    std::string ownText;  // the file own.com afterwards ("" when absent)
    const char* proves;
  };
  const Case cases[] = {
      {own, true, 1, kBanner + "A\n", "an existing file takes the trace"},
      {own, false, 0, "", "a missing file is not created"},
      {"", false, 0, "", "an empty value switches the trace off"},
      {tooLong, false, 0, "", "a path of 260 characters names no file"},
      {panel_.Path("user"), false, 0, "", "a folder is no trace file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proves);
    panel_.Write(kTraceFile, "panel trace\n");
    if (panel_.dir().Exists("own.com")) panel_.dir().Remove("own.com");
    if (c.ownExists) panel_.Write("own.com", "old\n");
    ASSERT_EQ(platform::SetEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, c.value.c_str()), 0);
    EXPECT_EQ(StartTrace(ReadDataRoot), c.enabled);
    TraceEntry("A");
    int iEntry = 4;
    if (!c.enabled) TraceConversion(STATUS_OK, "CYC12()", "", &iEntry, nullptr);
    EXPECT_EQ(panel_.Read("own.com"), c.ownText);
    EXPECT_EQ(panel_.dir().Exists("own.com"), c.ownExists);
    EXPECT_EQ(Trace(), "panel trace\n");
  }

  // Read at every write: a setting changed during a call counts from the
  // next entry on, and removing it brings back the panel's trace file.
  panel_.Write("own.com", "");
  ASSERT_EQ(platform::SetEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, own.c_str()), 0);
  EXPECT_EQ(StartTrace(ReadDataRoot), 1);
  ASSERT_EQ(platform::SetEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, ""), 0);
  TraceEntry("dropped");
  ASSERT_EQ(platform::SetEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, nullptr), 0);
  TraceEntry("B");
  EXPECT_EQ(panel_.Read("own.com"), kBanner);
  EXPECT_EQ(Trace(), "panel trace\nB\n");
}

TEST_F(TraceTest, TraceEntryJoinsUpToThreeTexts) {
  struct Case {
    const char* first;
    const char* second;
    const char* third;
    const char* written;
    const char* proves;
  };
  const Case cases[] = {
      {"A", nullptr, "B", "AB\n", "an absent middle text is skipped"},
      {nullptr, nullptr, nullptr, "\n", "three absent texts write an empty line"},
      {"", "x", "", "x\n", "empty texts add nothing"},
      {"\n=======> ", "cycles.ini", " nach Cycledaten scannen\n",
       "\n=======> cycles.ini nach Cycledaten scannen\n\n", "own newlines written as they are"},
  };
  for (const Case& c : cases) {
    ClearTrace();
    TraceEntry(c.first, c.second, c.third);
    EXPECT_EQ(Trace(), c.written) << c.proves;
  }
}

TEST_F(TraceTest, LongTextsAreCutToTheLineBuffer) {
  const std::string text(600, 'x');
  TraceEntry(text.c_str());
  // 510 characters and the newline make 511, which with the terminator fills 512 bytes.
  EXPECT_EQ(Trace(), std::string(510, 'x') + "\n");

  ClearTrace();
  TraceConversion(STATUS_NO_CYCLE_IN_INPUT, text.c_str(), nullptr, nullptr, nullptr);
  // The limit covers the whole line with its lead: the newline and "INPUT: ====> " take 14
  // characters, which leaves 496 of the 510 for the text.
  EXPECT_EQ(Trace(), kOpen + "\nINPUT: ====> " + std::string(496, 'x') + "\n" +
                         "Umsezen Fehlgeschlagen ERROR ====> 2000" + kCloseFailed);

  ClearTrace();
  int iEntry = 4;
  std::string block = std::string(520, 'b') + "\nEND\n";
  char* result = &block[0];
  TraceConversion(STATUS_OK, "CYC12()", "f.ini", &iEntry, &result);
  // A line of the result has no lead and keeps 511 characters. The other 9 of the 520 are dropped,
  // not carried into the next line, and END still follows on its own line.
  EXPECT_EQ(Trace(), kOpen + "\nINPUT: ====> CYC12()\n\nUmsetz-Daten aus Datei ===> f.ini\n" +
                         "\niEntry = 4\n" + std::string(511, 'b') + "\nEND\n" + kClose);
}

TEST_F(TraceTest, JoinWithoutMemoryWritesNoMemoryEntry) {
  // The first allocation fails, so the entry is replaced by the memory message and none of A, B or
  // C is written.
  AllocationFailureSeam::FailAt(1);  // the joined text
  TraceEntry("A", "B", "C");
  AllocationFailureSeam::Reset();
  EXPECT_EQ(Trace(), "Kein Speicher !!!\n");
}

TEST_F(TraceTest, EntriesNestedInATraceWriteStopAfterOneLevel) {
  // A failed close while a trace write reads dh.ini or tests the trace file
  // writes an entry from inside that write; one level is written, deeper
  // ones are dropped so that a close that keeps failing cannot recurse.
  int iEntry = 4;
  TraceNestingSeam::Set(1);
  TraceEntry("nested");
  // From level 2 on both functions have to stay silent, so the file keeps just the entry written
  // at level 1.
  TraceNestingSeam::Set(2);
  TraceEntry("too deep");
  TraceConversion(STATUS_OK, "X()", "", &iEntry, nullptr);
  TraceNestingSeam::Set(0);
  EXPECT_EQ(Trace(), "nested\n");
}

TEST_F(TraceTest, ConversionRecordOfFailedConversion) {
  int iEntry = 4;
  // An entry value is passed but must not show up: a failed record holds the input line and the
  // status only.
  TraceConversion(STATUS_DESCRIPTION_FAULTY, "N10 CYC12(1,2)", "", &iEntry, nullptr);
  EXPECT_EQ(Trace(),
            "\n-------------------------------------------------------->"
            "\nINPUT: ====> N10 CYC12(1,2)\n"
            "Umsezen Fehlgeschlagen ERROR ====> 2002"
            "\n<--------------------------------------------------------");

  ClearTrace();
  TraceConversion(STATUS_FILE_NOT_FOUND, nullptr, nullptr, &iEntry, nullptr);
  EXPECT_EQ(Trace(),
            kOpen + "\nINPUT: ====> (null)\nUmsezen Fehlgeschlagen ERROR ====> -1" + kCloseFailed);
}

TEST_F(TraceTest, ConversionRecordOfSuccessfulConversion) {
  int iEntry = 5;
  // The block mixes line ends: the \r\n comes out as a plain newline, and the empty line is kept.
  std::string block = ";NCG#M#\\d\\f#O#*NCG;*RO*;*HD*\n;##*NCG;*RO*;*HD*\r\n\nCYC12(1)\n";
  char* result = &block[0];
  TraceConversion(STATUS_OK, "cyc12(1)", "cycles.ini", &iEntry, &result);
  EXPECT_EQ(Trace(),
            "\n-------------------------------------------------------->"
            "\nINPUT: ====> cyc12(1)\n"
            "\nUmsetz-Daten aus Datei ===> cycles.ini\n"
            "\niEntry = 5\n"
            ";NCG#M#\\d\\f#O#*NCG;*RO*;*HD*\n"
            ";##*NCG;*RO*;*HD*\n"
            "\n"
            "CYC12(1)\n"
            "<--------------------------------------------------------");

  // No result text: the record closes right after the entry value.
  ClearTrace();
  // An absent entry value is written as (null), while an empty file name leaves its place blank.
  TraceConversion(STATUS_OK, "CYC12()", "", nullptr, nullptr);
  EXPECT_EQ(Trace(), kOpen + "\nINPUT: ====> CYC12()\n\nUmsetz-Daten aus Datei ===> \n" +
                         "\niEntry = (null)\n" + kClose);
}

TEST_F(TraceTest, AllocationFailuresWriteWholeTextsOrNothing) {
  // Blocks alive before the first round; each round has to come back to this number, so a failed
  // allocation may not leak the ones made before it.
  long baseline = AllocationFailureSeam::LiveBlocks();

  // StartTrace: no trace, or the trace on with an empty file (no banner
  // buffer), or the whole banner.
  bool sawEmptyFile = false;
  for (AllocationFailureDriver failing; failing.Next();) {
    const long k = failing.k();
    // The old text tells the outcomes apart: still there means the trace stayed off, empty means
    // the file was opened but no banner was written.
    panel_.Write(kTraceFile, "old");
    int enabled = 0;
    failing.Run([&] { enabled = StartTrace(ReadDataRoot); });
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline) << k;
    EXPECT_EQ(enabled, TraceEnabled) << k;
    if (enabled == 0) {
      EXPECT_EQ(Trace(), "old") << k;
    } else if (Trace().empty()) {
      sawEmptyFile = true;
    } else {
      EXPECT_EQ(Trace(), kBanner) << k;
    }
  }
  // Makes sure that the case without a banner buffer really came up in one of the rounds.
  EXPECT_TRUE(sawEmptyFile);

  // TraceConversion: the whole record or nothing.
  int iEntry = 4;
  const std::string record =
      kOpen + "\nINPUT: ====> X(1)\nUmsezen Fehlgeschlagen ERROR ====> 2001" + kCloseFailed;
  for (AllocationFailureDriver failing; failing.Next();) {
    const long k = failing.k();
    ClearTrace();
    bool failed =
        failing.Run([&] { TraceConversion(STATUS_NOT_FOUND, "X(1)", "", &iEntry, nullptr); });
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline) << k;
    // In a round where no allocation failed the record must be complete, and the loop is done.
    if (!failed) {
      EXPECT_EQ(Trace(), record);
      break;
    }
    EXPECT_EQ(Trace(), "") << k;
  }
}

}  // namespace
}  // namespace torvix
