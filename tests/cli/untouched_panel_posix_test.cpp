// The tool never changes the panel: every command, alone and beside other
// runs of the tool on the same panel, with and without a trace file of the
// panel, runs to its end or is stopped by SIGINT, SIGTERM, SIGHUP or SIGKILL
// at a moment picked at random, while inotify watches every folder of the
// panel.  Any event but an open, a read or a close without writing fails.
// The moments are counted in the panel's own events, not in time: a run is
// stopped once the panel has seen k events since it started (k drawn from a
// fixed seed up to the events of its whole run).  Nothing a run makes
// outlives it in its temporary folder either; a run killed outright leaves
// its folder to the next run, which removes it.
//
// TORVIX_TOOL_UNDER_TEST, when set, names another build of the tool to run
// (to show what an older build does); the tests use the one built here
// otherwise.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "torvix.h"

extern char** environ;

namespace fs = std::filesystem;

namespace torvix::testing {
namespace {

// Seconds after which a run counts as hanging (a guard, never a measure).
constexpr int kHangSeconds = 30;

const char* Tool() {
  const char* other = std::getenv("TORVIX_TOOL_UNDER_TEST");
  return other != nullptr && other[0] != '\0' ? other : TORVIX_TOOL_PATH;
}

// The names of the event bits of mask.
std::string EventNames(uint32_t mask) {
  static const std::pair<uint32_t, const char*> kNames[] = {{IN_ACCESS, "access"},
                                                            {IN_MODIFY, "modify"},
                                                            {IN_ATTRIB, "attrib"},
                                                            {IN_CLOSE_WRITE, "close-write"},
                                                            {IN_CLOSE_NOWRITE, "close-nowrite"},
                                                            {IN_OPEN, "open"},
                                                            {IN_MOVED_FROM, "moved-from"},
                                                            {IN_MOVED_TO, "moved-to"},
                                                            {IN_CREATE, "create"},
                                                            {IN_DELETE, "delete"},
                                                            {IN_DELETE_SELF, "delete-self"},
                                                            {IN_MOVE_SELF, "move-self"},
                                                            {IN_Q_OVERFLOW, "overflow"},
                                                            {IN_ISDIR, "dir"}};
  std::string names;
  for (const auto& [bit, name] : kNames) {
    if ((mask & bit) != 0) names += (names.empty() ? "" : ",") + std::string(name);
  }
  return names;
}

// Watches every folder below root with inotify on a thread of its own:
// counts the events and keeps every one that is not an open, a read or a
// close without writing (an overflow, which hides events, counts as such).
class PanelWatcher {
 public:
  explicit PanelWatcher(const std::string& root) : root_(root) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Watch(root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_directory() && !entry.is_symlink()) Watch(entry.path().string());
    }
    thread_ = std::thread([this] { Drain(); });
  }
  ~PanelWatcher() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  bool ok() const { return fd_ >= 0 && watched_ > 0; }
  long count() const { return count_; }
  // Takes the forbidden events seen so far, one "path: names" each.
  std::vector<std::string> TakeForbidden() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(forbidden_);
    return taken;
  }
  // Waits until the events seen so far have been read.
  void Settle() {
    const long before = reads_;
    while (reads_ < before + 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  void Watch(const std::string& folder) {
    const int wd = inotify_add_watch(fd_, folder.c_str(), IN_ALL_EVENTS | IN_DONT_FOLLOW);
    if (wd < 0) return;
    folders_[wd] = fs::path(folder).lexically_relative(root_).string();
    ++watched_;
  }
  void Drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      poll(&ready, 1, 5);
      for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          Note(*event);
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      ++reads_;
    }
  }
  void Note(const inotify_event& event) {
    ++count_;
    const uint32_t allowed = IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE | IN_ISDIR;
    if ((event.mask & ~allowed) == 0) return;
    const auto folder = folders_.find(event.wd);
    std::string path = folder != folders_.end() ? folder->second : "?";
    if (event.len > 0) path += "/" + std::string(event.name);
    std::lock_guard<std::mutex> lock(mutex_);
    forbidden_.push_back(path + ": " + EventNames(event.mask));
  }

  std::string root_;
  int fd_ = -1;
  int watched_ = 0;
  std::map<int, std::string> folders_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<long> count_{0};
  std::atomic<long> reads_{0};
  std::mutex mutex_;
  std::vector<std::string> forbidden_;
};

// How a run of the tool takes its part in a row.
enum class Kind {
  kFinishes,   // runs to its end on its own
  kServe,      // serve: gets requests, runs until a signal
  kHoldsInput  // convert --file -: waits for its program until a signal
};

struct ToolRun {
  std::string name;
  Kind kind;
  std::vector<std::string> arguments;  // after the tool's name; @P = panel, @W = work folder
};

// One started run of the tool.
struct Child {
  pid_t pid = -1;
  int input = -1;   // the write end of its standard input (kHoldsInput)
  int output = -1;  // the read end of its standard output (kServe)
  Kind kind = Kind::kFinishes;
  bool reaped = false;
  bool signalled = false;  // a signal was sent while it ran
  bool byMoment = false;   // that signal was the row's, at its moment
  int status = 0;
};

// The environment of every run: the test's own, with TMPDIR set to tmp
// and without a trace setting of the caller.
std::vector<std::string> ChildEnvironment(const std::string& tmp) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("TMPDIR=", 0) == 0 || text.rfind("TORVIX_TRACE_FILE=", 0) == 0) continue;
    environment.push_back(text);
  }
  environment.push_back("TMPDIR=" + tmp);
  return environment;
}

Child Start(const ToolRun& run, const std::string& panel, const std::string& work,
            const std::string& tmp) {
  Child child;
  child.kind = run.kind;
  std::vector<std::string> arguments{"torvix"};
  for (std::string argument : run.arguments) {
    for (std::size_t at; (at = argument.find("@P")) != std::string::npos;)
      argument.replace(at, 2, panel);
    for (std::size_t at; (at = argument.find("@W")) != std::string::npos;)
      argument.replace(at, 2, work);
    arguments.push_back(argument);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = ChildEnvironment(tmp);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  if (run.kind == Kind::kHoldsInput && pipe2(input, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (run.kind == Kind::kServe && pipe2(output, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The signals as a terminal leaves them: each at its default action.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (posix_spawn(&child.pid, Tool(), &actions, &attributes, argv.data(), envp.data()) != 0)
    child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (input[0] >= 0) close(input[0]);
  if (output[1] >= 0) close(output[1]);
  child.input = input[1];
  child.output = output[0];
  return child;
}

// Sends one HTTP request to the server at port and reads the answer until
// the server closes; false when it cannot be sent (the server stopped).
bool Request(int port, const std::string& method, const std::string& target,
             const std::string& body, std::string* answer = nullptr) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  timeval guard{kHangSeconds, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool sent = connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (sent) {
    const std::string request = method + " " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    sent = send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(request.size());
    char buffer[4096];
    for (ssize_t length; sent && (length = recv(socket, buffer, sizeof buffer, 0)) > 0;) {
      if (answer != nullptr) answer->append(buffer, static_cast<std::size_t>(length));
    }
  }
  close(socket);
  return sent;
}

// The serve address printed on output, or 0 when serve printed none.
int ServePort(int output) {
  std::string text;
  char buffer[256];
  for (std::size_t at;;) {
    at = text.find("http://127.0.0.1:");
    if (at != std::string::npos && text.find('/', at + 17) != std::string::npos)
      return std::atoi(text.c_str() + at + 17);
    pollfd ready{output, POLLIN, 0};
    if (poll(&ready, 1, kHangSeconds * 1000) <= 0) return 0;
    const ssize_t length = read(output, buffer, sizeof buffer);
    if (length <= 0) return 0;
    text.append(buffer, static_cast<std::size_t>(length));
  }
}

// Reads serve's address from its standard output and sends it requests
// that convert, explain and read the panel (on a thread of its own).
void DriveServe(int output) {
  const int port = ServePort(output);
  if (port == 0) return;
  if (!Request(port, "POST", "/api/convert", "{\"line\":\"N10 DRL21(1)\"}")) return;
  if (!Request(port, "POST", "/api/explain", "{\"line\":\"N20 PKT33(1)\"}")) return;
  Request(port, "GET", "/api/panel", "");
}

// The outcome of one row.
struct RowOutcome {
  long events = 0;          // events the panel saw during the row
  std::vector<pid_t> pids;  // of its runs
  int interrupted = 0;      // runs a signal reached while they ran
  std::vector<std::string> forbidden;
  std::vector<std::string> failures;  // runs that hung or did not start
};

// Runs every tool of row at once.  A signal > 0 goes to each run once the
// panel has seen its draw of events since the row began; a run that needs a
// signal to end (serve, a held input) gets SIGTERM when it has done its
// part without reaching its moment.
RowOutcome RunRow(PanelWatcher& watcher, const std::vector<ToolRun>& row, const std::string& panel,
                  const std::string& work, const std::string& tmp, int signal,
                  const std::vector<long>& moments) {
  RowOutcome outcome;
  watcher.Settle();
  watcher.TakeForbidden();
  const long start = watcher.count();
  std::vector<Child> children;
  std::vector<std::thread> drivers;
  std::vector<std::shared_ptr<std::atomic<bool>>> driven;
  for (const ToolRun& run : row) {
    children.push_back(Start(run, panel, work, tmp));
    auto done = std::make_shared<std::atomic<bool>>(run.kind != Kind::kServe);
    if (run.kind == Kind::kServe && children.back().output >= 0) {
      const int output = children.back().output;
      drivers.emplace_back([output, done] {
        DriveServe(output);
        *done = true;
      });
    }
    driven.push_back(done);
    outcome.pids.push_back(children.back().pid);
    if (children.back().pid < 0) outcome.failures.push_back(run.name + ": did not start");
  }
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  for (bool running = true; running;) {
    running = false;
    const bool othersDone = [&] {
      for (const Child& child : children)
        if (!child.reaped && child.kind == Kind::kFinishes) return false;
      return true;
    }();
    for (std::size_t i = 0; i < children.size(); ++i) {
      Child& child = children[i];
      if (child.pid < 0 || child.reaped) continue;
      if (waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
        child.reaped = true;
        continue;
      }
      running = true;
      if (child.signalled) continue;
      const bool moment = signal > 0 && watcher.count() - start >= moments[i];
      const bool waiting = child.kind != Kind::kFinishes && *driven[i] && othersDone;
      if (moment || waiting) {
        kill(child.pid, moment ? signal : SIGTERM);
        child.signalled = true;
        child.byMoment = moment;
      }
    }
    if (running && std::chrono::steady_clock::now() > guard) {
      for (Child& child : children) {
        if (child.reaped || child.pid < 0) continue;
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &child.status, 0);
        child.reaped = true;
        outcome.failures.push_back(row[static_cast<std::size_t>(&child - &children[0])].name +
                                   ": hung");
      }
      break;
    }
    if (running) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (std::thread& driver : drivers) driver.join();
  for (Child& child : children) {
    if (child.input >= 0) close(child.input);
    if (child.output >= 0) close(child.output);
    // Interrupted: ended by the signal, or (serve, which stops on SIGINT and
    // SIGTERM by itself) given it while it served.
    if (child.byMoment && ((WIFSIGNALED(child.status) && WTERMSIG(child.status) == signal) ||
                           child.kind == Kind::kServe))
      ++outcome.interrupted;
  }
  watcher.Settle();
  outcome.events = watcher.count() - start;
  outcome.forbidden = watcher.TakeForbidden();
  return outcome;
}

// The names in folder, sorted.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The run folders in tmp ("torvix-<pid>-...") of the processes pids.
std::vector<std::string> FoldersOf(const std::string& tmp, const std::vector<pid_t>& pids) {
  std::vector<std::string> left;
  for (const std::string& name : Listing(tmp)) {
    for (pid_t pid : pids) {
      if (name.rfind("torvix-" + std::to_string(pid) + "-", 0) == 0) left.push_back(name);
    }
  }
  return left;
}

// A copy of the example panel, with a trace file of its own, or without one
// and without its run folder; a work folder and a temporary folder beside
// it.
struct WatchedPanel {
  explicit WatchedPanel(bool traceFile) {
    fs::copy(TORVIX_EXAMPLE_PANEL, panel, fs::copy_options::recursive);
    fs::create_directories(work);
    fs::create_directories(tmp);
    fs::copy_file(TORVIX_EXAMPLE_PROGRAM, work + "/part.mpf");
    if (traceFile) {
      fs::create_directories(panel + "/data/clip.clp");
      std::ofstream(trace, std::ios::binary) << "the panel's own trace\n";
    } else {
      // A panel without its run folder: the tool works from user then.
      fs::remove_all(panel + "/run");
    }
  }
  TempDir dir;
  std::string panel = dir.path() + "/panel";
  std::string work = dir.path() + "/work";
  std::string tmp = dir.path() + "/tmp";
  std::string trace = panel + "/data/clip.clp/ums_err.com";
};

// Every command once.
const std::vector<ToolRun>& Commands() {
  static const std::vector<ToolRun> commands = {
      {"check", Kind::kFinishes, {"--panel", "@P", "check"}},
      {"check --format json", Kind::kFinishes, {"--panel", "@P", "check", "--format", "json"}},
      {"check --format sarif", Kind::kFinishes, {"--panel", "@P", "check", "--format", "sarif"}},
      {"check --format github", Kind::kFinishes, {"--panel", "@P", "check", "--format", "github"}},
      {"--trace check", Kind::kFinishes, {"--panel", "@P", "--trace", "check"}},
      {"check --write-baseline",
       Kind::kFinishes,
       {"--panel", "@P", "check", "--write-baseline", "@W/baseline.txt"}},
      {"check --baseline",
       Kind::kFinishes,
       {"--panel", "@P", "check", "--baseline", "@W/baseline.txt"}},
      {"convert", Kind::kFinishes, {"--panel", "@P", "convert", "N10 DRL21(1)", "N20 PKT33(1)"}},
      {"--trace convert", Kind::kFinishes, {"--panel", "@P", "--trace", "convert", "N10 DRL21(1)"}},
      {"convert --wide", Kind::kFinishes, {"--panel", "@P", "convert", "--wide", "N10 DRL21(1)"}},
      {"convert --file -o",
       Kind::kFinishes,
       {"--panel", "@P", "convert", "--file", "@W/part.mpf", "-o", "@W/out.mpf"}},
      {"genref", Kind::kFinishes, {"--panel", "@P", "genref", "@W/ref.dat"}},
      {"--trace convert --ref",
       Kind::kFinishes,
       {"--panel", "@P", "--trace", "convert", "--ref", "@W/ref.dat", "N10 PKT33(1)"}},
      {"check --ref", Kind::kFinishes, {"--panel", "@P", "check", "--ref", "@W/ref.dat"}},
      {"explain", Kind::kFinishes, {"--panel", "@P", "explain", "N10 DRL21(1)", "N20 PKT33(1)"}},
      {"--trace explain", Kind::kFinishes, {"--panel", "@P", "--trace", "explain", "N20 PKT33(1)"}},
      {"show", Kind::kFinishes, {"--panel", "@P", "show", "DRL21", "PKT33"}},
      {"list", Kind::kFinishes, {"--panel", "@P", "list", "--format", "json"}},
      {"rules", Kind::kFinishes, {"--panel", "@P", "rules"}},
      {"serve", Kind::kServe, {"--panel", "@P", "serve"}},
      {"--trace convert --file -",
       Kind::kHoldsInput,
       {"--panel", "@P", "--trace", "convert", "--file", "-"}},
  };
  return commands;
}

const ToolRun& Command(const std::string& name) {
  for (const ToolRun& run : Commands())
    if (run.name == name) return run;
  throw std::logic_error("no command " + name);
}

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};

TEST(UntouchedPanel, NoCommandChangesThePanelWhateverEndsIt) {
  std::vector<std::vector<ToolRun>> rows;
  for (const ToolRun& run : Commands()) rows.push_back({run});
  rows.push_back({Command("check"), Command("check")});
  rows.push_back({Command("check"), Command("serve")});
  rows.push_back({Command("serve"), Command("--trace convert --file -")});
  rows.push_back({Command("serve"), Command("check"), Command("--trace convert")});

  std::mt19937 random(30);
  std::map<int, int> kills;  // interrupted runs by signal
  int runs = 0;
  for (bool traceFile : {true, false}) {
    WatchedPanel fixture(traceFile);
    const std::set<std::string> tmpBefore = Listing(fixture.tmp);
    PanelWatcher watcher(fixture.panel);
    ASSERT_TRUE(watcher.ok());
    std::size_t next = 0;
    int interrupted = 0;  // runs interrupted on this panel
    for (const std::vector<ToolRun>& row : rows) {
      std::string name;
      for (const ToolRun& run : row) name += (name.empty() ? "" : " + ") + run.name;
      name += traceFile ? " (panel trace file)" : " (no trace file)";
      // Step: the whole row, for its count of events; then the row twice
      // more, each stopped by the next of the four signals.
      const RowOutcome whole =
          RunRow(watcher, row, fixture.panel, fixture.work, fixture.tmp, 0, {});
      ++runs;
      EXPECT_EQ(whole.forbidden, std::vector<std::string>{}) << name;
      EXPECT_EQ(whole.failures, std::vector<std::string>{}) << name;
      EXPECT_EQ(FoldersOf(fixture.tmp, whole.pids), std::vector<std::string>{}) << name;
      for (int round = 0; round < 2; ++round) {
        const int signal = kSignals[next++ % 4];
        std::vector<long> moments;
        for (std::size_t i = 0; i < row.size(); ++i)
          moments.push_back(std::uniform_int_distribution<long>(0, whole.events)(random));
        const RowOutcome stopped =
            RunRow(watcher, row, fixture.panel, fixture.work, fixture.tmp, signal, moments);
        ++runs;
        kills[signal] += stopped.interrupted;
        interrupted += stopped.interrupted;
        EXPECT_EQ(stopped.forbidden, std::vector<std::string>{})
            << name << ", " << strsignal(signal);
        EXPECT_EQ(stopped.failures, std::vector<std::string>{})
            << name << ", " << strsignal(signal);
        // Only SIGKILL leaves a run's folder (to the next run).
        if (signal != SIGKILL) {
          EXPECT_EQ(FoldersOf(fixture.tmp, stopped.pids), std::vector<std::string>{})
              << name << ", " << strsignal(signal);
        }
      }
    }
    // Step: serve stopped at random moments until a hundred runs on this
    // panel were interrupted, then one ordinary run; the temporary folder
    // holds what it held before.
    while (traceFile && interrupted < 100) {
      const int signal = kSignals[next++ % 4];
      const long moment = std::uniform_int_distribution<long>(0, 400)(random);
      const RowOutcome stopped = RunRow(watcher, {Command("serve")}, fixture.panel, fixture.work,
                                        fixture.tmp, signal, {moment});
      ++runs;
      kills[signal] += stopped.interrupted;
      interrupted += stopped.interrupted;
      EXPECT_EQ(stopped.forbidden, std::vector<std::string>{}) << "serve, " << strsignal(signal);
      if (signal != SIGKILL) {
        EXPECT_EQ(FoldersOf(fixture.tmp, stopped.pids), std::vector<std::string>{})
            << "serve, " << strsignal(signal);
      }

      ASSERT_EQ(stopped.failures, std::vector<std::string>{});
    }
    const RowOutcome ordinary =
        RunRow(watcher, {Command("list")}, fixture.panel, fixture.work, fixture.tmp, 0, {});
    EXPECT_EQ(ordinary.forbidden, std::vector<std::string>{});
    EXPECT_EQ(Listing(fixture.tmp), tmpBefore) << "left in the temporary folder";
    if (traceFile) {
      EXPECT_EQ(ReadFileBytes(fixture.trace), "the panel's own trace\n");
    } else {
      EXPECT_FALSE(fs::exists(fixture.panel + "/data/clip.clp"));
    }
  }
  std::cout << "runs: " << runs << "; interrupted by SIGINT " << kills[SIGINT] << ", SIGTERM "
            << kills[SIGTERM] << ", SIGHUP " << kills[SIGHUP] << ", SIGKILL " << kills[SIGKILL]
            << "\n";
}

// The panel's own program, converting through the library in the panel's
// run folder while serve runs: it gets its trace entries as it would
// without the tool; serve's requests write none of theirs into the panel's
// trace file, and the program's writes make serve rebuild nothing (its
// model stays at its first generation, 1).
TEST(UntouchedPanel, PanelProgramKeepsItsTraceWhileServeRuns) {
  WatchedPanel fixture(true);
  const Child serve = Start(Command("serve"), fixture.panel, fixture.work, fixture.tmp);
  ASSERT_GT(serve.pid, 0);
  const int port = ServePort(serve.output);
  ASSERT_GT(port, 0) << "serve printed no address";
  EXPECT_EQ(ReadFileBytes(fixture.trace), "the panel's own trace\n");

  const fs::path previous = fs::current_path();
  fs::current_path(fixture.panel + "/run");
  unsetenv("TORVIX_TRACE_FILE");
  std::string lastTrace;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    char* block = nullptr;
    int32_t entry = 0;
    int32_t lines = 0;
    EXPECT_EQ(SetCycleForWizard(nullptr, "N10 DRL21(1)", &block, &entry, &lines), TORVIX_STATUS_OK);
    MemCycleForWizardFree(&block);
    CleanupAllDllMemory();
    lastTrace = ReadFileBytes(fixture.trace);
    EXPECT_NE(lastTrace.find("TRACE TORVIX.DLL"), std::string::npos) << lastTrace;
    EXPECT_NE(lastTrace.find("INPUT: ====> N10 DRL21(1)"), std::string::npos) << lastTrace;
    // serve converts, explains and reads the panel in between.
    std::string answer;
    EXPECT_TRUE(Request(port, "POST", "/api/convert", "{\"line\":\"N20 PKT33(1)\"}"));
    EXPECT_TRUE(Request(port, "POST", "/api/explain", "{\"line\":\"N20 PKT33(1)\"}"));
    EXPECT_TRUE(Request(port, "GET", "/api/panel", "", &answer));
    EXPECT_NE(answer.find("\"generation\":1,"), std::string::npos) << answer;
    EXPECT_EQ(ReadFileBytes(fixture.trace), lastTrace) << "serve wrote into the panel's trace";
  }
  fs::current_path(previous);
  kill(serve.pid, SIGTERM);
  int status = 0;
  waitpid(serve.pid, &status, 0);
  close(serve.output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFileBytes(fixture.trace), lastTrace);
}

// The tool's library traces exactly when a panel program's would: with the
// panel's trace file the library retries a failed conversion from a
// reference file without it (and converts), without one it does not (and
// fails).  The tool's convert --ref gives the panel program's status in
// both cases, without --trace.
TEST(UntouchedPanel, ToolTracesExactlyWhenThePanelDoes) {
  for (bool traceFile : {true, false}) {
    SCOPED_TRACE(traceFile ? "panel trace file" : "no trace file");
    WatchedPanel fixture(traceFile);
    const std::string reference = fixture.work + "/unusable.dat";
    std::ofstream(reference, std::ios::binary) << "no block here\n";
    fs::create_directories(fixture.panel + "/run");
    const fs::path previous = fs::current_path();
    fs::current_path(fixture.panel + "/run");
    unsetenv("TORVIX_TRACE_FILE");
    char* block = nullptr;
    int32_t entry = 0;
    int32_t lines = 0;
    const StatusCode program =
        SetCycleForWizard(reference.c_str(), "N10 DRL21(1)", &block, &entry, &lines);
    MemCycleForWizardFree(&block);
    CleanupAllDllMemory();
    fs::current_path(previous);
    EXPECT_EQ(program == TORVIX_STATUS_OK, traceFile) << program;
    if (!traceFile) fs::remove_all(fixture.panel + "/run");
    const std::string programTrace = traceFile ? ReadFileBytes(fixture.trace) : "";

    const std::string command = std::string(Tool()) + " --panel " + fixture.panel +
                                " convert -q --ref " + reference +
                                " \"N10 DRL21(1)\" >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), program == TORVIX_STATUS_OK ? 0 : 1);
    EXPECT_EQ(traceFile ? ReadFileBytes(fixture.trace) : "", programTrace);
  }
}

// A run removes the run folders of ended processes, and nothing else under
// such names: not the folder of a living process, not a link, not a file,
// not a folder whose name only looks alike.
TEST(UntouchedPanel, RunRemovesOnlyTheFoldersOfEndedRuns) {
  WatchedPanel fixture(false);
  // An ended process: one that ran and was waited for.
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string hex = "-0123456789abcdef";
  const std::string dead = "torvix-" + std::to_string(ended) + hex;
  const std::string living = "torvix-" + std::to_string(getpid()) + hex;
  const std::string link = "torvix-" + std::to_string(ended + 1) + hex;
  const std::string file = "torvix-" + std::to_string(ended + 2) + hex;
  const std::string alike = "torvix-" + std::to_string(ended) + "-0123456789abcdeg";
  for (const std::string& folder : {dead, living, alike}) {
    fs::create_directories(fixture.tmp + "/" + folder);
    std::ofstream(fixture.tmp + "/" + folder + "/trace.com") << "x";
  }
  fs::create_directory_symlink(fixture.tmp + "/" + alike, fixture.tmp + "/" + link);
  std::ofstream(fixture.tmp + "/" + file) << "x";
  PanelWatcher watcher(fixture.panel);
  const RowOutcome ordinary =
      RunRow(watcher, {Command("list")}, fixture.panel, fixture.work, fixture.tmp, 0, {});
  EXPECT_EQ(ordinary.failures, std::vector<std::string>{});
  EXPECT_EQ(Listing(fixture.tmp), (std::set<std::string>{living, link, file, alike}));
}

// serve decides before every conversion whether the library traces, as a
// panel program's library would then: into the run's own trace file while
// the panel's trace file exists, not at all while it does not, and at the
// place a changed dh.ini names.
TEST(UntouchedPanel, ServeTracesExactlyWhileThePanelTraceFileExists) {
  WatchedPanel fixture(false);
  fs::create_directories(fixture.panel + "/run");
  const Child serve = Start(Command("serve"), fixture.panel, fixture.work, fixture.tmp);
  ASSERT_GT(serve.pid, 0);
  const int port = ServePort(serve.output);
  ASSERT_GT(port, 0) << "serve printed no address";
  const std::vector<std::string> folders = FoldersOf(fixture.tmp, {serve.pid});
  ASSERT_EQ(folders.size(), 1u);
  const std::string own = fixture.tmp + "/" + folders[0] + "/trace.com";
  // Converts line through serve; returns the run's trace file afterwards.
  auto convert = [&](const std::string& line) {
    EXPECT_TRUE(Request(port, "POST", "/api/convert", "{\"line\":\"" + line + "\"}"));
    return ReadFileBytes(own);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* line;
    bool traced;
  };
  const std::string other = fixture.panel + "/other/clip.clp/ums_err.com";
  const Step steps[] = {
      {"no trace file", [] {}, "N10 DRL21(1)", false},
      {"trace file switched on",
       [&] {
         fs::create_directories(fixture.panel + "/data/clip.clp");
         std::ofstream(fixture.trace) << "";
       },
       "N20 DRL21(2)", true},
      {"trace file switched off", [&] { fs::remove(fixture.trace); }, "N30 DRL21(3)", false},
      {"dh.ini names a data root with a trace file",
       [&] {
         fs::create_directories(fs::path(other).parent_path());
         std::ofstream(other) << "";
         std::ofstream(fixture.panel + "/oem/dh.ini") << "[DHSTART]\nkovhome=..\\other\n";
       },
       "N40 DRL21(4)", true},
  };
  // (serve's model already traced there: the diagnosis of its failing
  // cycle)
  std::string before = ReadFileBytes(own);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const std::string after = convert(step.line);
    const bool traced = after.find(std::string("INPUT: ====> ") + step.line) != std::string::npos;
    EXPECT_EQ(traced, step.traced) << after;
    if (!step.traced) {
      EXPECT_EQ(after, before);
    }
    before = after;
  }
  EXPECT_EQ(ReadFileBytes(other), "");
  kill(serve.pid, SIGTERM);
  int status = 0;
  waitpid(serve.pid, &status, 0);
  close(serve.output);
}

}  // namespace
}  // namespace torvix::testing
