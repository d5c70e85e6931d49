// The reference file under attack and under a race, where the Linux file
// system allows them: symbolic links planted beside it, and two processes
// that write the same reference file from different panels at once.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hardening_support.h"
#include "platform/platform.h"
#include "text/file_io.h"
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
  const platform::FileAccess exclusive{false, true, true, false, false, true, false};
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

// A writable reference file keeps its permissions and its group when the
// run replaces it; one without any write permission stays as it is (2004)
// even for root, whom the system would let write it.
TEST_F(ReferenceFileAttacks, PermissionsAndGroupStay) {
  const group* other = getgrnam("daemon");
  ASSERT_NE(other, nullptr);
  struct Row {
    const char* name;
    mode_t mode;
    StatusCode status;
  };
  const Row rows[] = {
      {"owner only", 0600, STATUS_OK},
      {"group may read", 0640, STATUS_OK},
      {"everyone may write", 0666, STATUS_OK},
      {"read-only", 0400, STATUS_WRITE_FAILED},
      {"read-only for all", 0444, STATUS_WRITE_FAILED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CleanupAllDllMemory();
    PanelFixture panel;
    WritePanel(panel, StandardPanelFiles());
    panel.Write("run/ref.dat", "old");
    const std::string path = panel.Path("run/ref.dat");
    ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), other->gr_gid), 0);
    ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
    EXPECT_EQ(GenRefDatForWizard(kReferencePath), row.status);
    EXPECT_EQ(panel.Read("run/ref.dat"), row.status == STATUS_OK ? kReferenceFile : "old");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, row.mode);
    EXPECT_EQ(info.st_gid, other->gr_gid);
    EXPECT_EQ(panel.dir().List("run"), std::vector<std::string>{"ref.dat"});
    chmod(path.c_str(), 0600);
  }
}

// A run killed while it writes leaves its temporary file behind; the next
// run removes it.  A run of another process that is still writing keeps
// its file.
TEST_F(ReferenceFileAttacks, KilledRunsFileIsRemovedLiveOneKept) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  const std::string reference = panel.Path("run/ref.dat");
  // Starts a child that creates a temporary file for the reference file,
  // reports its name and then waits on hold (or is killed at once).
  auto startWriter = [&](bool killed, int* hold, std::string* name) {
    int report[2];
    int wait[2];
    EXPECT_EQ(pipe(report), 0);
    EXPECT_EQ(pipe(wait), 0);
    pid_t child = fork();
    if (child == 0) {
      TemporaryFile file;
      if (file.Create(reference.c_str()) != STATUS_OK) _exit(2);
      std::string path = file.path();
      if (write(report[1], path.c_str(), path.size()) != static_cast<ssize_t>(path.size()))
        _exit(2);
      close(report[1]);
      if (killed) raise(SIGKILL);
      char go = 0;
      if (read(wait[0], &go, 1) < 0) _exit(2);
      _exit(file.Discard() ? 0 : 3);
    }
    close(report[1]);
    close(wait[0]);
    char buffer[4096] = {};
    ssize_t n = read(report[0], buffer, sizeof buffer - 1);
    close(report[0]);
    *name = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
    *hold = wait[1];
    return child;
  };
  int killedHold = -1;
  int liveHold = -1;
  std::string killedFile;
  std::string liveFile;
  pid_t killed = startWriter(true, &killedHold, &killedFile);
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_FALSE(killedFile.empty());
  ASSERT_EQ(access(killedFile.c_str(), F_OK), 0) << "the killed run left its file";
  // (the live run's own start already removes the killed run's file)
  pid_t live = startWriter(false, &liveHold, &liveFile);
  ASSERT_FALSE(liveFile.empty());

  EXPECT_EQ(GenRefDatForWizard(kReferencePath), STATUS_OK);
  EXPECT_EQ(panel.Read("run/ref.dat"), kReferenceFile);
  EXPECT_NE(access(killedFile.c_str(), F_OK), 0) << "the killed run's file was not removed";
  EXPECT_EQ(access(liveFile.c_str(), F_OK), 0) << "the live run's file was removed";

  EXPECT_EQ(write(liveHold, "g", 1), 1);
  close(liveHold);
  close(killedHold);
  ASSERT_EQ(waitpid(live, &status, 0), live);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(panel.dir().List("run"), std::vector<std::string>{"ref.dat"});
}

}  // namespace
}  // namespace torvix::testing
