// What the platform layer asks of the system where no file system of the
// tests shows it: the reference file reaches the disk before it takes its
// name, and a close that fails is told in the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hardening_support.h"
#include "platform/platform.h"
#include "text/status_codes.h"
#include "torvix.h"

namespace torvix::testing {
namespace {

class SystemCallsTest : public LibraryTest {
 protected:
  void TearDown() override {
    platform::SystemCallSeam::Record(false);
    platform::SystemCallSeam::FailCloses(false);
    LibraryTest::TearDown();
  }
};

TEST_F(SystemCallsTest, TheReferenceFileIsFlushedBeforeItTakesItsName) {
  for (const char* previous : {"", "old reference file"}) {
    SCOPED_TRACE(previous[0] == '\0' ? "empty previous file" : "previous file with text");
    CleanupAllDllMemory();
    PanelFixture panel;
    WritePanel(panel, StandardPanelFiles());
    panel.Write("run/ref.dat", previous);
    platform::SystemCallSeam::Record(true);
    ASSERT_EQ(GenRefDatForWizard(kReferencePath), STATUS_OK);
    const std::string calls = platform::SystemCallSeam::Calls();
    platform::SystemCallSeam::Record(false);
    // One replace, right after the flush of the file it puts in place, and
    // the file is closed only after it (it stays held until it is there).
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 'R'), 1) << calls;
    EXPECT_NE(calls.find("FRC"), std::string::npos) << calls;
    EXPECT_EQ(panel.Read("run/ref.dat"), kReferenceFile);
  }
}

TEST_F(SystemCallsTest, AFailedCloseIsToldInTheTrace) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  CreateTraceFile(panel);
  const Outcome expected = Convert(nullptr, kLine);
  ASSERT_EQ(expected.status, STATUS_OK);
  CleanupAllDllMemory();
  panel.Write("data/clip.clp/ums_err.com", "");
  platform::SystemCallSeam::FailCloses(true);
  const Outcome got = Convert(nullptr, kLine);
  platform::SystemCallSeam::FailCloses(false);
  // The conversion is not changed by it; each file it read and could not
  // close is named with the German text, on a line of its own.
  EXPECT_EQ(got, expected);
  const std::string trace = panel.Read("data/clip.clp/ums_err.com");
  EXPECT_NE(trace.find("..\\user\\wizard.iniDatei kann nicht geschlossen werden\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("cyc.comDatei kann nicht geschlossen werden\n"), std::string::npos) << trace;
}

}  // namespace
}  // namespace torvix::testing
