// Processes of the DLL build at one reference file: two write it from two
// panels at once (each reports success and the file is always the complete
// file of one of them, never a mix); one replaces it again and again while
// this one converts from it; one is killed while it writes.  The processes
// are this test program started again, each running only one of the
// RaceChild tests for the panel named in its environment.  Those are
// disabled, so that an ordinary run of the tests leaves them out.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hardening_support.h"
#include "text/file_io.h"
#include "text/status_codes.h"

namespace torvix::testing {
namespace {

// Environment of a child: its panel's run folder, the reference file, and
// the names of the events it sets when ready and waits for to start.
const char kPanelVariable[] = "TORVIX_RACE_PANEL";
const char kReferenceVariable[] = "TORVIX_RACE_REFERENCE";
const char kReadyVariable[] = "TORVIX_RACE_READY";
const char kGoVariable[] = "TORVIX_RACE_GO";

// Returns the variable's value, "" when it is not set.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The child's part: skipped in an ordinary run of the tests.
TEST(RaceChild, DISABLED_Generate) {
  ASSERT_TRUE(::SetCurrentDirectoryA(Variable(kPanelVariable).c_str()));
  HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, Variable(kReadyVariable).c_str());
  HANDLE go = ::OpenEventA(SYNCHRONIZE, FALSE, Variable(kGoVariable).c_str());
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(go, nullptr);
  ::SetEvent(ready);
  ASSERT_EQ(::WaitForSingleObject(go, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(GenRefDatForWizard(Variable(kReferenceVariable).c_str()), STATUS_OK);
  ::CloseHandle(ready);
  ::CloseHandle(go);
}

// Rounds of the child that replaces the reference file while the test
// converts from it.
constexpr int kReplaceRounds = 40;

// The child of a reader race: replaces the reference file again and again.
TEST(RaceChild, DISABLED_ReplaceRepeatedly) {
  ASSERT_TRUE(::SetCurrentDirectoryA(Variable(kPanelVariable).c_str()));
  for (int round = 0; round < kReplaceRounds; ++round)
    EXPECT_EQ(GenRefDatForWizard(Variable(kReferenceVariable).c_str()), STATUS_OK);
}

// The child that is killed while it writes its temporary file.
TEST(RaceChild, DISABLED_KilledWhileWriting) {
  TemporaryFile file;
  ASSERT_EQ(file.Create(Variable(kReferenceVariable).c_str()), STATUS_OK);
  EXPECT_EQ(WriteText(file.descriptor(), "half a file"), 11);
  ::TerminateProcess(::GetCurrentProcess(), 9);
}

// A started child and the event it sets when ready.
struct Child {
  PROCESS_INFORMATION process{};
  HANDLE ready = nullptr;
};

// Starts this program as a child that runs the test named by filter for
// the panel's run folder (with the events readyName and goName, when
// given); the child's environment is set here and inherited.
Child StartChild(const std::string& filter, const std::string& runFolder,
                 const std::string& reference, const std::string& readyName = "",
                 const std::string& goName = "") {
  Child child;
  if (!readyName.empty()) child.ready = ::CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
  ::SetEnvironmentVariableA(kPanelVariable, runFolder.c_str());
  ::SetEnvironmentVariableA(kReferenceVariable, reference.c_str());
  ::SetEnvironmentVariableA(kReadyVariable, readyName.c_str());
  ::SetEnvironmentVariableA(kGoVariable, goName.c_str());
  // The child runs its one test whatever shard of the tests this one is.
  ::SetEnvironmentVariableA("GTEST_TOTAL_SHARDS", nullptr);
  ::SetEnvironmentVariableA("GTEST_SHARD_INDEX", nullptr);
  char program[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string command =
      std::string("\"") + program + "\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  EXPECT_TRUE(::CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child.process));
  ::SetEnvironmentVariableA(kPanelVariable, nullptr);
  return child;
}

// Returns the exit code of a child once it has ended.
DWORD WaitForChild(Child& child) {
  DWORD code = 1;
  if (child.process.hProcess != nullptr) {
    ::WaitForSingleObject(child.process.hProcess, 120000);
    ::GetExitCodeProcess(child.process.hProcess, &code);
    ::CloseHandle(child.process.hProcess);
    ::CloseHandle(child.process.hThread);
  }
  if (child.ready != nullptr) ::CloseHandle(child.ready);
  return code;
}

class ReferenceFileRace : public LibraryTest {};

TEST_F(ReferenceFileRace, TwoRunsAtOnceLeaveOneCompleteFile) {
  constexpr int kRounds = 4;
  RacingPanels panels;

  const std::string tag = "torvix-race-" + std::to_string(::GetCurrentProcessId()) + "-";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string goName = tag + std::to_string(round) + "-go";
    HANDLE go = ::CreateEventA(nullptr, TRUE, FALSE, goName.c_str());
    ASSERT_NE(go, nullptr);
    Child children[2] = {StartChild("RaceChild.DISABLED_Generate", panels.first.Path("run"),
                                    panels.reference, tag + std::to_string(round) + "-a", goName),
                         StartChild("RaceChild.DISABLED_Generate", panels.second.Path("run"),
                                    panels.reference, tag + std::to_string(round) + "-b", goName)};
    HANDLE ready[2] = {children[0].ready, children[1].ready};
    EXPECT_EQ(::WaitForMultipleObjects(2, ready, TRUE, 60000), WAIT_OBJECT_0);
    ::SetEvent(go);
    for (Child& child : children) EXPECT_EQ(WaitForChild(child), 0u);
    ::CloseHandle(go);
    panels.ExpectOneCompleteFile();
  }
}

// Conversions from the reference file while another process replaces it
// again and again: an open that the replace refuses for a moment is tried
// again, so no conversion ever reports the cycle missing (2002).
TEST_F(ReferenceFileRace, ReadersDuringReplacesFindTheCycle) {
  RacingPanels panels;
  Child writer = StartChild("RaceChild.DISABLED_ReplaceRepeatedly", panels.first.Path("run"),
                            panels.reference);
  int conversions = 0;
  int failures = 0;
  StatusCode failed = STATUS_OK;
  while (::WaitForSingleObject(writer.process.hProcess, 0) == WAIT_TIMEOUT) {
    Outcome got = Convert(panels.reference.c_str(), kLine);
    ++conversions;
    if (got.status != STATUS_OK) {
      ++failures;
      failed = got.status;
    }
  }
  EXPECT_EQ(WaitForChild(writer), 0u);
  EXPECT_GT(conversions, 100) << "the conversions hardly overlapped the replaces";
  EXPECT_EQ(failures, 0) << "of " << conversions << " conversions, status " << failed;
  panels.ExpectOneCompleteFile();
}

// A process killed while it writes leaves its temporary file behind; the
// next run on the same reference file removes it.
TEST_F(ReferenceFileRace, KilledRunsFileIsRemoved) {
  RacingPanels panels;
  Child killed = StartChild("RaceChild.DISABLED_KilledWhileWriting", panels.first.Path("run"),
                            panels.reference);
  EXPECT_EQ(WaitForChild(killed), 9u);
  EXPECT_EQ(panels.shared.List(".").size(), 2u) << "the killed run left no file";
  EXPECT_EQ(GenRefDatForWizard(panels.reference.c_str()), STATUS_OK);
  panels.ExpectOneCompleteFile();
}

}  // namespace
}  // namespace torvix::testing
