// The Linux side of the tool: the OLE Automation string functions that
// libtorvix.so exports, the loaded library's file, xdg-open, processes and
// private folders, and the run folder's removal on SIGINT, SIGTERM and SIGHUP.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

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

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

bool ProcessLives(unsigned long pid) {
  // No process of Linux has an id above the range of pid_t.
  if (pid == 0 || pid > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool OwnedByThisUser(const std::filesystem::path& path) {
  struct stat standing;
  return lstat(path.c_str(), &standing) == 0 && standing.st_uid == geteuid();
}

bool IsWritableFile(const std::filesystem::path& path) { return access(path.c_str(), W_OK) == 0; }

namespace {

const int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The folder that an interrupt removes, in a fixed buffer: a handler may
// use nothing that allocates.
char HeldFolder[4096];
std::atomic<int> FolderHeld{0};
static_assert(std::atomic<int>::is_always_lock_free, "a handler reads the held flag");
bool HandlerInstalled = false;

// One entry as the kernel's getdents64 lays it out.
struct KernelEntry {
  std::uint64_t inode;
  std::int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// Removes the files of the held folder and the folder, with plain system
// calls only (open, getdents64, unlinkat, rmdir, close are safe in a
// handler).  The run folder holds files only.
void RemoveHeldFolder() {
  if (FolderHeld.exchange(0) == 0) return;
  const int folder = open(HeldFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    const long read = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (read <= 0) break;
    for (long at = 0; at < read;) {
      const KernelEntry* entry = reinterpret_cast<const KernelEntry*>(buffer + at);
      const char* name = entry->name;
      if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
        unlinkat(folder, name, 0);
      at += entry->length;
    }
  }
  close(folder);
  rmdir(HeldFolder);
}

// Removes the held folder and ends the program by the signal.
void RemoveAndEnd(int signal) {
  RemoveHeldFolder();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Installs the handler for every interrupt signal whose action is still the
// default one.
void InstallInterruptHandler() {
  for (int number : kInterruptSignals) {
    struct sigaction previous {};
    if (sigaction(number, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
        previous.sa_handler != SIG_DFL)
      continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int other : kInterruptSignals) sigaddset(&action.sa_mask, other);
    sigaction(number, &action, nullptr);
  }
}

}  // namespace

bool MakeFolderRemovedOnInterrupt(const std::filesystem::path& folder) {
  const std::string& text = folder.native();
  if (text.empty() || text.size() >= sizeof HeldFolder) return false;
  // The signals wait while the folder is made and held: one that comes
  // meanwhile is taken, by the handler, once they are let through again.
  sigset_t signals;
  sigset_t previous;
  sigemptyset(&signals);
  for (int number : kInterruptSignals) sigaddset(&signals, number);
  sigprocmask(SIG_BLOCK, &signals, &previous);
  const bool made = mkdir(folder.c_str(), 0700) == 0;
  if (made) {
    std::memcpy(HeldFolder, text.c_str(), text.size() + 1);
    if (!HandlerInstalled) {
      HandlerInstalled = true;
      InstallInterruptHandler();
    }
    FolderHeld = 1;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return made;
}

void ReleaseFolderOnInterrupt() { FolderHeld = 0; }

}  // namespace torvix::tool
