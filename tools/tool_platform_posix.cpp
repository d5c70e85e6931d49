// The Linux side of the tool: the OLE Automation string functions that
// libtorvix.so exports, the loaded library's file, xdg-open, and the steps
// taken on SIGINT, SIGTERM and SIGHUP.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tool_platform.h"

namespace torvix::tool {

unsigned WideStringLength(TorvixBstr text) { return SysStringLen(text); }

void FreeWideString(TorvixBstr text) { SysFreeString(text); }

std::filesystem::path PathOf(const std::string& ansi) { return ansi; }

std::string AnsiPath(const std::filesystem::path& path) { return path.string(); }

void UseBinaryOutput(std::FILE* stream) { (void)stream; }

void UseBinaryInput(std::FILE* stream) { (void)stream; }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::string LibraryLocation() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SetCycleForWizard), &info) == 0 ||
      info.dli_fname == nullptr) {
    return "";
  }
  return info.dli_fname;
}

const bool kReuseListeningAddress = true;

bool OpenInBrowser(const std::string& url) {
  // xdg-open returns at once; the browser it starts is not waited for.
  std::string program = "xdg-open";
  std::string argument = url;
  char* arguments[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  return posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) == 0;
}

namespace {

// Room for one path of a held step, its terminator included (Linux's own
// limit for a path).
constexpr std::size_t kStepPathCapacity = 4096;

// One step held for an interrupt.  The paths sit in fixed buffers, since
// the signal handler may use nothing that allocates.
struct InterruptStep {
  volatile sig_atomic_t held;
  bool move;  // true: rename from -> to; false: remove to
  char from[kStepPathCapacity];
  char to[kStepPathCapacity];
};

constexpr int kInterruptSlots = 4;
InterruptStep InterruptSteps[kInterruptSlots];
const int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
bool HandlersInstalled = false;

// Takes the held steps, newest first, and ends the program by the signal.
// rename, lstat and unlink are safe in a signal handler.
void TakeStepsAndEnd(int signal) {
  for (int slot = kInterruptSlots - 1; slot >= 0; --slot) {
    InterruptStep& step = InterruptSteps[slot];
    if (!step.held) continue;
    step.held = 0;
    if (step.move) {
      rename(step.from, step.to);
    } else {
      struct stat standing;
      if (lstat(step.to, &standing) == 0 && S_ISREG(standing.st_mode)) unlink(step.to);
    }
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Installs the handler for every interrupt signal whose action is still the
// default one.  A signal the program ignores stays ignored (a run under
// nohup), and one that a command handles itself (serve stops cleanly, its
// held steps then withdrawn or taken on the ordinary path) keeps its
// handler.
void InstallHandlers() {
  if (HandlersInstalled) return;
  HandlersInstalled = true;
  for (int number : kInterruptSignals) {
    struct sigaction previous {};
    if (sigaction(number, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
        previous.sa_handler != SIG_DFL)
      continue;
    struct sigaction action {};
    action.sa_handler = TakeStepsAndEnd;
    sigemptyset(&action.sa_mask);
    for (int other : kInterruptSignals) sigaddset(&action.sa_mask, other);
    sigaction(number, &action, nullptr);
  }
}

// Copies text into buffer; false when it does not fit whole.
bool CopyPath(const std::string& text, char (&buffer)[kStepPathCapacity]) {
  if (text.empty() || text.size() >= sizeof buffer) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

int HoldStep(bool move, const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int slot = 0; slot < kInterruptSlots; ++slot) {
    InterruptStep& step = InterruptSteps[slot];
    if (step.held) continue;
    if ((move && !CopyPath(from.string(), step.from)) || !CopyPath(to.string(), step.to)) return -1;
    step.move = move;
    InstallHandlers();
    step.held = 1;
    return slot;
  }
  return -1;
}

}  // namespace

int HoldMoveOnInterrupt(const std::filesystem::path& from, const std::filesystem::path& to) {
  return HoldStep(true, from, to);
}

int HoldRemoveOnInterrupt(const std::filesystem::path& file) { return HoldStep(false, {}, file); }

void WithdrawInterruptStep(int handle) {
  if (handle >= 0 && handle < kInterruptSlots) InterruptSteps[handle].held = 0;
}

}  // namespace torvix::tool
