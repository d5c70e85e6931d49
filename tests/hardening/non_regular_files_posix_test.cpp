// Special files where the panel has a file: a FIFO, a socket or a device in
// any role reads as a missing file, and no call ever waits in the open of
// one.  A call that would wait is broken off by an alarm and the row fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "hardening_support.h"
#include "platform/platform.h"

namespace torvix::testing {
namespace {

// Seconds after which a call counts as hanging; a call takes milliseconds.
constexpr unsigned kHangSeconds = 10;

volatile sig_atomic_t alarmRang = 0;
void OnAlarm(int) { alarmRang = 1; }

// Runs call and returns true when it came back before the alarm.  The
// alarm interrupts a waiting open() (no restart), so a hang ends as a
// failed row instead of a test that never ends.
bool ReturnsInTime(const std::function<void()>& call) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGALRM, &action, &previous);
  alarmRang = 0;
  alarm(kHangSeconds);
  call();
  alarm(0);
  sigaction(SIGALRM, &previous, nullptr);
  return alarmRang == 0;
}

enum class Kind { kFifo, kSocket, kDevice };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kFifo:
      return "a FIFO";
    case Kind::kSocket:
      return "a socket";
    case Kind::kDevice:
      return "a device";
  }
  return "?";
}

// Puts a special file of that kind at path (which must not exist); the
// socket's descriptor stays open for the test's life.
class SpecialFile {
 public:
  SpecialFile(Kind kind, const std::string& path) {
    switch (kind) {
      case Kind::kFifo:
        EXPECT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
        break;
      case Kind::kSocket: {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(path.size(), sizeof address.sun_path) << path;
        if (path.size() >= sizeof address.sun_path) break;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(socket_, 1), 0);
        break;
      }
      case Kind::kDevice:
        EXPECT_EQ(symlink("/dev/null", path.c_str()), 0) << path;
        break;
    }
  }
  ~SpecialFile() {
    if (socket_ >= 0) close(socket_);
  }
  SpecialFile(const SpecialFile&) = delete;
  SpecialFile& operator=(const SpecialFile&) = delete;

 private:
  int socket_ = -1;
};

// What the panel gives back for the call a role is tested with: the
// outcome and the content of the reference file and the trace file.
struct Result {
  Outcome outcome;
  std::string reference;
  std::string trace;
};
bool operator==(const Result& a, const Result& b) {
  return a.outcome == b.outcome && a.reference == b.reference && a.trace == b.trace;
}
std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << r.outcome << ", reference \"" << r.reference << "\", trace of " << r.trace.size()
             << " bytes";
}

// One role: the file (relative to the panel folder) that becomes special,
// and the call that reads it.
struct Role {
  const char* name;
  const char* file;
  std::function<Outcome(PanelFixture&)> call;
};

Outcome FullConversion(PanelFixture&) { return Convert(nullptr, kLine); }
Outcome FromReferenceFile(PanelFixture&) { return Convert(kReferencePath, kLine); }

// Returns the content of a regular file of the panel, "" for anything else
// (reading a FIFO would wait).
std::string ReadIfRegular(PanelFixture& panel, const std::string& relative) {
  struct stat info {};
  if (lstat(panel.Path(relative).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  return panel.Read(relative);
}

// Sets the panel up (the trace switched on, a reference file written),
// lets prepare change the role's file, and runs the role's call.
Result RunRole(const Role& role, const std::function<void(PanelFixture&)>& prepare) {
  CleanupAllDllMemory();
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  CreateTraceFile(panel);
  panel.Write("run/ref.dat", kReferenceFile);
  prepare(panel);
  Result result;
  EXPECT_TRUE(ReturnsInTime([&] { result.outcome = role.call(panel); }))
      << "the call waited in the open of a special file";
  result.reference = ReadIfRegular(panel, "run/ref.dat");
  // The banner holds the time of the call; what follows it is compared.
  result.trace = ReadIfRegular(panel, "data/clip.clp/ums_err.com");
  size_t banner = result.trace.find("-\n", result.trace.find("ERSTELLT"));
  if (banner != std::string::npos) result.trace.erase(0, banner);
  CleanupAllDllMemory();
  return result;
}

class SpecialFiles : public LibraryTest {};

TEST_F(SpecialFiles, ReadAsMissingFiles) {
  const Role roles[] = {
      {"wizard.ini", "user/wizard.ini", FullConversion},
      {"a description file", "user/cycles.ini", FullConversion},
      {"dh.ini", "user/dh.ini", FullConversion},
      {"the mask-definition file", "data/masks/cyc.com", FullConversion},
      {"the trace file", "data/clip.clp/ums_err.com", FullConversion},
      {"the reference file read", "run/ref.dat", FromReferenceFile},
  };
  for (const Role& role : roles) {
    SCOPED_TRACE(role.name);
    Result missing = RunRole(role, [&](PanelFixture& panel) { panel.dir().Remove(role.file); });
    for (Kind kind : {Kind::kFifo, Kind::kSocket, Kind::kDevice}) {
      SCOPED_TRACE(KindName(kind));
      // The special file's name outlives the object (a socket stops
      // listening, its name stays).
      Result special = RunRole(role, [&](PanelFixture& panel) {
        panel.dir().Remove(role.file);
        SpecialFile file(kind, panel.Path(role.file));
      });
      EXPECT_EQ(special, missing);
    }
  }
}

// A reference file that is a special file is not replaced by the
// generation (as a folder is not): the run reports it and leaves it there.
TEST_F(SpecialFiles, GenerationDoesNotReplaceOne) {
  for (Kind kind : {Kind::kFifo, Kind::kSocket, Kind::kDevice}) {
    SCOPED_TRACE(KindName(kind));
    CleanupAllDllMemory();
    PanelFixture panel;
    WritePanel(panel, StandardPanelFiles());
    SpecialFile file(kind, panel.Path("run/ref.dat"));
    StatusCode status = STATUS_OK;
    EXPECT_TRUE(ReturnsInTime([&] { status = GenRefDatForWizard(kReferencePath); }));
    EXPECT_EQ(status, STATUS_WRITE_FAILED);
    struct stat info {};
    ASSERT_EQ(lstat(panel.Path("run/ref.dat").c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode));
    CleanupAllDllMemory();
  }
}

// A symbolic link at the trace path is no trace file: the file it points
// to (here the panel's own dh.ini) is neither emptied nor written, a
// dangling link's target is not created, and every conversion gives what
// it gives without a trace.
TEST_F(SpecialFiles, LinkAtTheTracePathIsNoTrace) {
  struct Row {
    const char* name;
    const char* target;      // relative to the trace file's folder
    const char* targetFile;  // the target, relative to the panel
  };
  const Row rows[] = {
      {"a link to dh.ini", "../../user/dh.ini", "user/dh.ini"},
      {"a dangling link", "../../made-by-trace.txt", "made-by-trace.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CleanupAllDllMemory();
    PanelFixture panel;
    WritePanel(panel, StandardPanelFiles());
    panel.dir().MakeDir("data/clip.clp");
    const std::string trace = panel.Path("data/clip.clp/ums_err.com");
    ASSERT_EQ(symlink(row.target, trace.c_str()), 0);
    const bool existed = panel.dir().Exists(row.targetFile);
    const std::string before = existed ? panel.Read(row.targetFile) : "";
    for (int call = 0; call < 2; ++call) {
      EXPECT_EQ(Convert(nullptr, kLine), Converted(kLineBlock, 5, 5)) << "call " << call;
      EXPECT_EQ(GenerateReference(panel, "old").status, STATUS_OK) << "call " << call;
    }
    EXPECT_EQ(panel.dir().Exists(row.targetFile), existed);
    if (existed) {
      EXPECT_EQ(panel.Read(row.targetFile), before);
    }
    struct stat info {};
    ASSERT_EQ(lstat(trace.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    CleanupAllDllMemory();
  }
}

// The platform layer's own promise: no access mode opens a special file or
// waits for one, an exclusive creation included.
TEST(SpecialFilesLayer, NoAccessOpensOne) {
  const platform::FileAccess accesses[] = {
      {true, false, false, false, false, false, false},  // read
      {false, true, true, true, false, false, false},    // create or empty
      {false, true, true, false, true, false, false},    // append
      {true, true, true, false, false, true, false},     // create a new file only
  };
  TempDir dir;
  for (Kind kind : {Kind::kFifo, Kind::kSocket, Kind::kDevice}) {
    SCOPED_TRACE(KindName(kind));
    std::string path = dir.path() + "/special";
    dir.Remove("special");
    SpecialFile file(kind, path);
    for (const platform::FileAccess& access : accesses) {
      int descriptor = 0;
      EXPECT_TRUE(
          ReturnsInTime([&] { descriptor = platform::OpenDescriptor(path.c_str(), access); }));
      EXPECT_EQ(descriptor, -1);
      if (descriptor >= 0) platform::CloseDescriptor(descriptor);
    }
  }
}

}  // namespace
}  // namespace torvix::testing
