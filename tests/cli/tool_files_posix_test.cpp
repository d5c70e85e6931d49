// The tool's own reads and its trace file among links and special files:
// a FIFO or a link to /dev/zero where the tool reads a file never makes it
// wait or grow, and --trace never creates or removes what a link at the
// trace path points to.  Every run has a time guard (timeout).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// True once fits() holds for the trace folder, waiting at most
// kHangSeconds.
template <typename Fits>
bool WaitFor(Fits fits) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  while (std::chrono::steady_clock::now() < end) {
    if (fits()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A run stopped by a signal while it works in the panel (here: waiting for
// its program on standard input) puts the panel's trace file back, or
// removes the one --trace created, before it ends by that signal.
TEST(ToolFiles, InterruptedRunLeavesTheTraceFileAsItWas) {
  struct Row {
    const char* name;
    int signal;
    bool panelTrace;  // the panel holds a trace file of its own
    bool traceOption;
  };
  const Row rows[] = {
      {"Ctrl-C, panel trace kept aside", SIGINT, true, false},
      {"termination, panel trace kept aside", SIGTERM, true, false},
      {"closed terminal, panel trace and --trace", SIGHUP, true, true},
      {"Ctrl-C, --trace created the file", SIGINT, false, true},
  };
  const std::string old = "an old trace of the panel\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExamplePanel panel;
    if (row.panelTrace) std::ofstream(panel.trace, std::ios::binary) << old;
    const fs::path folder = fs::path(panel.trace).parent_path();
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The run as a terminal starts it: the signals at their defaults.
      for (int number : {SIGINT, SIGTERM, SIGHUP}) signal(number, SIG_DFL);
      dup2(input[0], 0);
      close(input[0]);
      close(input[1]);
      if (row.traceOption)
        execl(TORVIX_TOOL_PATH, "torvix", "--panel", panel.path.c_str(), "--trace", "convert",
              "--file", "-", static_cast<char*>(nullptr));
      else
        execl(TORVIX_TOOL_PATH, "torvix", "--panel", panel.path.c_str(), "convert", "--file", "-",
              static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    // Step: wait until the run has moved the panel's file aside (and, with
    // --trace, created its own), then stop it.
    const bool working = WaitFor([&] {
      int kept = 0;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".torvix-kept") != std::string::npos) ++kept;
      const bool created = fs::exists(panel.trace);
      return (!row.panelTrace || kept == 1) && (!row.traceOption || created);
    });
    kill(child, row.signal);
    int status = 0;
    waitpid(child, &status, 0);
    close(input[1]);
    ASSERT_TRUE(working) << "the run never moved the trace file aside";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << "status " << status;
    if (row.panelTrace)
      EXPECT_EQ(ReadFileBytes(panel.trace), old);
    else
      EXPECT_FALSE(fs::exists(panel.trace));
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".torvix-kept"), std::string::npos)
          << entry.path();
  }
}

}  // namespace
}  // namespace torvix::testing
