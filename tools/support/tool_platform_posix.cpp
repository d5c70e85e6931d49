// The Linux side of the tool: the OLE Automation string functions that
// libtorvix.so exports, the loaded library's file, xdg-open, and the steps
// taken on SIGINT, SIGTERM and SIGHUP.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/interrupt_steps.h"
#include "support/tool_platform.h"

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

const int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Takes the held steps and ends the program by the signal.
void TakeStepsAndEnd(int signal) {
  TakeHeldInterruptSteps();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

// rename, lstat and unlink are safe in a signal handler.
void TakeInterruptStep(const InterruptStep& step) {
  if (step.move) {
    rename(step.from, step.to);
    return;
  }
  struct stat standing;
  if (lstat(step.to, &standing) == 0 && S_ISREG(standing.st_mode)) unlink(step.to);
}

// Installs the handler for every interrupt signal whose action is still the
// default one.  A signal the program ignores stays ignored (a run under
// nohup), and one that a command handles itself (serve stops cleanly, its
// held steps then withdrawn or taken on the ordinary path) keeps its
// handler.
void InstallInterruptHandler() {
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

}  // namespace torvix::tool
