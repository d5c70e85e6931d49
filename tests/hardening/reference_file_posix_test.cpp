// The reference file under attack and under a race, where the Linux file
// system allows them: symbolic links planted beside it, and two processes
// that write the same reference file from different panels at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hardening_support.h"
#include "platform/platform.h"
#include "text/status_codes.h"

namespace torvix::testing {
namespace {

class ReferenceFileAttacks : public LibraryTest {};

// A link planted under the old name of the temporary file (or under any
// other name) is not followed: its target keeps its content and the link
// stays a link.
TEST_F(ReferenceFileAttacks, PlantedLinkIsNotFollowed) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  panel.Write("victim", "precious");
  ASSERT_EQ(symlink(panel.Path("victim").c_str(), panel.Path("run/ref.dat.tmp").c_str()), 0);
  Outcome got = GenerateReference(panel, "old reference file");
  EXPECT_EQ(got.status, STATUS_OK);
  EXPECT_EQ(got.text, kReferenceFile);
  EXPECT_EQ(panel.Read("victim"), "precious");
  char target[512] = {};
  EXPECT_GT(readlink(panel.Path("run/ref.dat.tmp").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(panel.dir().List("run"), (std::vector<std::string>{"ref.dat", "ref.dat.tmp"}));
}

// An exclusive creation refuses a link under the name, one to an existing
// file and a dangling one alike, and creates nothing at the link's target.
TEST(ExclusiveCreationOfLinks, RefusesALink) {
  TempDir dir;
  dir.Write("victim", "precious");
  ASSERT_EQ(symlink((dir.path() + "/victim").c_str(), (dir.path() + "/to-file").c_str()), 0);
  ASSERT_EQ(symlink((dir.path() + "/nothing").c_str(), (dir.path() + "/dangling").c_str()), 0);
  const platform::FileAccess exclusive{false, true, true, false, false, true};
  for (const char* link : {"/to-file", "/dangling"}) {
    SCOPED_TRACE(link);
    EXPECT_EQ(platform::OpenDescriptor((dir.path() + link).c_str(), exclusive), -1);
  }
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_FALSE(dir.Exists("nothing"));
}

// Two processes write the same reference file from two panels at the same
// time, again and again: each reports success, and the file is always the
// complete file of one of them (the one that finished last), never a mix.
TEST_F(ReferenceFileAttacks, TwoRunsAtOnceLeaveOneCompleteFile) {
  constexpr int kRounds = 10;
  RacingPanels panels;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The first panel's run, started together with the parent's.
      char go = 0;
      close(start[1]);
      if (read(start[0], &go, 1) != 1 || chdir(panels.first.Path("run").c_str()) != 0) _exit(2);
      _exit(GenRefDatForWizard(panels.reference.c_str()) == STATUS_OK ? 0 : 1);
    }
    close(start[0]);
    EXPECT_EQ(write(start[1], "g", 1), 1);
    close(start[1]);
    StatusCode status = GenRefDatForWizard(panels.reference.c_str());
    int childStatus = 0;
    ASSERT_EQ(waitpid(child, &childStatus, 0), child);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << childStatus;
    panels.ExpectOneCompleteFile();
  }
}

}  // namespace
}  // namespace torvix::testing
