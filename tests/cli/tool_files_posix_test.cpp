// The tool's own reads and the panel's trace file among links and special
// files: a FIFO or a link to /dev/zero where the tool reads a file never
// makes it wait or grow, and --trace never creates or removes what a link
// at the trace path points to.  Every run has a time guard (timeout).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace torvix::testing {
namespace {

// Seconds after which a run of the tool counts as hanging.
constexpr int kHangSeconds = 20;

// Returns the tool's exit status for arguments (124: it hung), with its
// output thrown away.
int RunTool(const std::string& arguments) {
  const std::string command = "timeout " + std::to_string(kHangSeconds) + " " TORVIX_TOOL_PATH " " +
                              arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy of the example panel.
struct ExamplePanel {
  ExamplePanel() {
    fs::copy(TORVIX_EXAMPLE_PANEL, dir.path() + "/panel", fs::copy_options::recursive);
    fs::create_directories(path + "/data/clip.clp");
  }
  TempDir dir;
  std::string path = dir.path() + "/panel";
  std::string trace = path + "/data/clip.clp/ums_err.com";
};

TEST(ToolFiles, SpecialFilesNeverHang) {
  struct Row {
    const char* name;
    bool fifo;          // a FIFO, else a link to /dev/zero
    const char* where;  // relative to the panel
    const char* arguments;
  };
  const Row rows[] = {
      {"reference file FIFO", true, "ref.dat", "convert --ref @/ref.dat \"N10 DRL21(1)\""},
      {"reference file /dev/zero", false, "ref.dat", "convert --ref @/ref.dat \"N10 DRL21(1)\""},
      {"trace file FIFO", true, "data/clip.clp/ums_err.com", "--trace convert \"N10 DRL21(1)\""},
      {"trace file /dev/zero", false, "data/clip.clp/ums_err.com",
       "--trace convert \"N10 DRL21(1)\""},
      {"mask file FIFO under check", true, "data/drill/drilling.com", "check"},
      {"mask file /dev/zero under check", false, "data/drill/drilling.com", "check"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExamplePanel panel;
    const std::string special = panel.path + "/" + row.where;
    fs::remove(special);
    if (row.fifo)
      ASSERT_EQ(mkfifo(special.c_str(), 0666), 0);
    else
      ASSERT_EQ(symlink("/dev/zero", special.c_str()), 0);
    std::string arguments = row.arguments;
    for (size_t at = arguments.find('@'); at != std::string::npos; at = arguments.find('@'))
      arguments.replace(at, 1, panel.path);
    const int status = RunTool("--panel " + panel.path + " " + arguments);
    EXPECT_NE(status, 124) << "the tool hung";
    EXPECT_NE(status, -1) << "the tool died";
  }
}

// A dangling link at the trace path: the tool creates nothing at its
// target, and the link stays.
TEST(ToolFiles, TraceNeverFollowsALink) {
  ExamplePanel panel;
  const std::string target = panel.dir.path() + "/outside.txt";
  ASSERT_EQ(symlink(target.c_str(), panel.trace.c_str()), 0);
  EXPECT_EQ(RunTool("--panel " + panel.path + " --trace convert \"N10 DRL21(1)\""), 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(panel.trace)));
}

}  // namespace
}  // namespace torvix::testing
