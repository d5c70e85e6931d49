// Two names in one folder that differ only in letter case, which only a
// Linux file system holds: the exact name is taken first, and of names that
// are all in another case the first in byte order, never the folder's
// order.  (Under wine the folder's order decides, so these rows are not
// compared with the DLL.)
#include <gtest/gtest.h>

#include <string>

#include "hardening/hardening_support.h"
#include "torvix.h"

namespace torvix::testing {
namespace {

class LetterCaseTwinsTest : public LibraryTest {};

TEST_F(LetterCaseTwinsTest, ExactNameFirstThenFirstInByteOrder) {
  struct Row {
    const char* name;
    const char* listed;
    const char* stringLine;  // the String of the copy the conversion must take
  };
  const Row rows[] = {
      {"exact lower-case name", "cycles.ini", "G17 G90"},
      {"exact upper-case name", "CYCLES.INI", "G18 UPPER"},
      {"neither exact: byte order", "Cycles.ini", "G18 UPPER"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CleanupAllDllMemory();
    PanelFixture panel;
    PanelFiles files = StandardPanelFiles();
    files.userWizard = std::string("[KOV_CycleWizard]\nINI_1=") + row.listed + "\n";
    files.extra["user/CYCLES.INI"] = files.userCycles;
    files.extra["user/CYCLES.INI"].replace(files.userCycles.find("G17 G90"), 7, "G18 UPPER");
    WritePanel(panel, files);
    Outcome got = Convert(nullptr, kLine);
    ASSERT_EQ(got.status, STATUS_OK) << got;
    EXPECT_NE(got.text.find(std::string("\n") + row.stringLine + "\n"), std::string::npos) << got;
  }
}

}  // namespace
}  // namespace torvix::testing
