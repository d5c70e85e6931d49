// The Windows layer's refusal of a link at the trace file: the open asks
// the system for the reparse point itself (not its target) and refuses a
// file the system reports as one.  Wine makes no reparse points, so the
// flags are read from the layer's record and the reparse point is one the
// layer is made to see.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "hardening_support.h"
#include "platform/platform.h"
#include "text/file_io.h"
#include "torvix.h"

namespace torvix::testing {
namespace {

class LinkRefusalTest : public LibraryTest {
 protected:
  void TearDown() override {
    platform::SystemCallSeam::Record(false);
    platform::SystemCallSeam::PretendLink(false);
    LibraryTest::TearDown();
  }
};

TEST_F(LinkRefusalTest, AnOpenWithoutLinksAsksForTheReparsePointItself) {
  PanelFixture panel;
  panel.Write("run/file.txt", "text");
  for (LinkRule rule : {LinkRule::kRefuse, LinkRule::kFollow}) {
    platform::SystemCallSeam::Record(true);
    int descriptor = OpenFile("file.txt", "r", rule);
    ASSERT_NE(descriptor, -1);
    CloseFile(descriptor);
    const unsigned long flags = platform::SystemCallSeam::LastOpenFlags();
    EXPECT_EQ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0, rule == LinkRule::kRefuse) << flags;
  }
}

TEST_F(LinkRefusalTest, AReparsePointIsNoTraceFile) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  CreateTraceFile(panel);
  platform::SystemCallSeam::PretendLink(true);
  // Refused where links are refused, opened where they are followed.
  EXPECT_EQ(OpenFile("..\\data\\clip.clp\\ums_err.com", "r", LinkRule::kRefuse), -1);
  int followed = OpenFile("..\\data\\clip.clp\\ums_err.com", "r", LinkRule::kFollow);
  EXPECT_NE(followed, -1);
  if (followed != -1) CloseFile(followed);
  // The conversion writes no trace into it.
  EXPECT_EQ(Convert(nullptr, kLine).status, STATUS_OK);
  platform::SystemCallSeam::PretendLink(false);
  EXPECT_EQ(panel.Read("data/clip.clp/ums_err.com"), "");
}

}  // namespace
}  // namespace torvix::testing
