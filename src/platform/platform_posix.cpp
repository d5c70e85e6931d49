// Linux platform layer: POSIX file access, the Windows-1252 code page as the
// Windows conversion does it, OLE Automation strings and the local time.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/platform.h"

namespace torvix::platform {

namespace {
// Longest path the layer maps from "\" to "/"; longer paths fail to open.
constexpr size_t kMaxPath = 4096;

// Returns true with path copied into mapped (kMaxPath bytes), every "\"
// taken as "/"; false for a null, empty or too long path.
bool MapPath(const char* path, char* mapped) {
  if (path == nullptr || path[0] == '\0') return false;
  size_t length = std::strlen(path);
  if (length >= kMaxPath) return false;
  for (size_t i = 0; i <= length; ++i) mapped[i] = path[i] == '\\' ? '/' : path[i];
  return true;
}
}  // namespace

int OpenDescriptor(const char* path, FileAccess access) {
  char mapped[kMaxPath];
  if (!MapPath(path, mapped)) return -1;

  int flags = 0;
  if (access.read && access.write)
    flags = O_RDWR;
  else if (access.write)
    flags = O_WRONLY;
  else
    flags = O_RDONLY;
  if (access.create) flags |= O_CREAT;
  if (access.create && access.exclusive) flags |= O_EXCL | O_NOFOLLOW;
  // A link at the path fails the open before anything is created or
  // truncated.
  if (access.noLink) flags |= O_NOFOLLOW;
  if (access.truncate) flags |= O_TRUNC;
  if (access.append) flags |= O_APPEND;
  // Without O_NONBLOCK the open of a FIFO waits for its other end, which may
  // never come; a terminal never becomes the process's controlling one.
  flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int descriptor = ::open(mapped, flags, 0666);
  if (descriptor < 0) return -1;
  // Only a regular file holds a file text: a folder opens for reading on
  // POSIX, and a device, FIFO or socket opens without blocking now; each
  // reads as missing.
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return -1;
  }
  // Reads and writes of the regular file behave as without the flag.
  int status = ::fcntl(descriptor, F_GETFL);
  if (status == -1 || ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) == -1) {
    ::close(descriptor);
    return -1;
  }
  // A new file is held by its descriptor while it lives: RemoveUnheldFile
  // of another run takes the same lock first.  Such a run may have taken
  // the file away between its creation and the lock; that creation then
  // fails, and the caller tries another name.
  if (access.create && access.exclusive &&
      (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::fstat(descriptor, &info) != 0 ||
       info.st_nlink == 0)) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

long long DescriptorLength(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

int ReadDescriptor(int descriptor, void* buffer, unsigned count) {
  // One request, like the C runtime's read; a request is retried only when
  // a signal interrupted it before anything was read.
  for (;;) {
    ssize_t n = ::read(descriptor, buffer, count);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

int WriteDescriptor(int descriptor, const void* buffer, unsigned count) {
  const char* p = static_cast<const char*>(buffer);
  unsigned done = 0;
  while (done < count) {
    ssize_t n = ::write(descriptor, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += static_cast<unsigned>(n);
  }
  return static_cast<int>(done);
}

int FlushDescriptor(int descriptor) {
  for (;;) {
    if (::fsync(descriptor) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

int CloseDescriptor(int descriptor) { return ::close(descriptor) == 0 ? 0 : -1; }

int AdoptPermissions(int descriptor, const char* model) {
  char mapped[kMaxPath];
  if (!MapPath(model, mapped)) return -1;
  struct stat info {};
  if (::stat(mapped, &info) != 0) return errno == ENOENT ? 0 : -1;
  if (!S_ISREG(info.st_mode)) return -1;
  // The caller's choice of a read-only file stands even where the system
  // would let the process write it (as root): a file without any write
  // permission is never replaced.
  if ((info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, mapped, W_OK, AT_EACCESS) != 0) return -1;
  // The group first, since changing it may clear permission bits; where
  // the process may not give that group, the new file keeps its own.
  bool grouped = ::fchown(descriptor, static_cast<uid_t>(-1), info.st_gid) == 0;
  (void)grouped;
  return ::fchmod(descriptor, info.st_mode & 0777) == 0 ? 0 : -1;
}

int ReplaceFile(int descriptor, const char* from, const char* to) {
  // The rename goes by name; the open descriptor keeps the file held.
  if (descriptor < 0) return -1;
  char mappedFrom[kMaxPath];
  char mappedTo[kMaxPath];
  if (!MapPath(from, mappedFrom) || !MapPath(to, mappedTo)) return -1;
  // rename would put the file in place of a FIFO or a device node as well;
  // only a regular file (or nothing) may stand at to.
  struct stat info {};
  if (::stat(mappedTo, &info) == 0 && !S_ISREG(info.st_mode)) return -1;
  return ::rename(mappedFrom, mappedTo) == 0 ? 0 : -1;
}

int RemoveFile(const char* path) {
  char mapped[kMaxPath];
  if (!MapPath(path, mapped)) return -1;
  return ::unlink(mapped) == 0 ? 0 : -1;
}

int RemoveUnheldFile(const char* path) {
  char mapped[kMaxPath];
  if (!MapPath(path, mapped)) return -1;
  int descriptor = ::open(mapped, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  // 1. A regular file that someone may write (a read-only one stays, as
  //    on Windows) whose lock no live descriptor holds; a process that
  //    ended, killed or not, holds none.
  struct stat held {};
  struct stat named {};
  bool removable = ::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) &&
                   (held.st_mode & 0222) != 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  // 2. Still the file under that name, then removed while the lock keeps
  //    a new run from taking it meanwhile.
  removable = removable && ::lstat(mapped, &named) == 0 && named.st_dev == held.st_dev &&
              named.st_ino == held.st_ino && ::unlink(mapped) == 0;
  ::close(descriptor);
  return removable ? 0 : -1;
}

int ListFolder(const char* folder, FolderEntryVisitor visit, void* context) {
  char mapped[kMaxPath];
  if (folder == nullptr) return -1;
  if (folder[0] == '\0') folder = ".";
  if (!MapPath(folder, mapped)) return -1;
  DIR* entries = ::opendir(mapped);
  if (entries == nullptr) return -1;
  while (const dirent* entry = ::readdir(entries)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    visit(entry->d_name, context);
  }
  ::closedir(entries);
  return 0;
}

bool RandomBytes(unsigned char* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::getrandom(out + done, count - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

namespace {
// The code page 1252 tables of the Windows conversion (best fit included),
// generated from it by scripts/generate-1252-table.sh.
#include "platform/windows_1252_table.inc"

// Returns the byte the Windows conversion gives a UTF-16 unit: the unit
// itself below 0x80, its character or a look-alike (U+FF08 fullwidth "("
// gives "(") from the table, and "?" for every other unit.  Each unit
// converts on its own, so a surrogate pair gives two "?".
char AnsiByte(uint16_t unit) {
  if (unit < 0x80) return static_cast<char>(unit);
  const BestFit1252* end = std::end(kBestFit1252);
  const BestFit1252* found = std::lower_bound(
      std::begin(kBestFit1252), end, unit,
      [](const BestFit1252& entry, uint16_t wanted) { return entry.unit < wanted; });
  if (found != end && found->unit == unit) return static_cast<char>(found->byte);
  return '?';
}
}  // namespace

int WideToAnsiLength(const TorvixWideChar* wide) {
  int bytes = 1;
  for (const TorvixWideChar* p = wide; *p != 0; ++p) ++bytes;
  return bytes;
}

int WideToAnsi(const TorvixWideChar* wide, char* out, int capacity) {
  if (capacity <= 0) return 0;
  if (WideToAnsiLength(wide) > capacity) {
    out[0] = '\0';
    return 0;
  }
  int n = 0;
  for (const TorvixWideChar* p = wide; *p != 0; ++p) out[n++] = AnsiByte(*p);
  out[n++] = '\0';
  return n;
}

int AnsiToWide(const char* text, TorvixWideChar* out, int capacity) {
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); n < capacity; ++p) {
    out[n++] = kWideOf1252Byte[*p];
    if (*p == 0) break;
  }
  return n;
}

TorvixBstr AllocWideString(unsigned int length) { return ::SysAllocStringLen(nullptr, length); }

void FreeWideString(TorvixBstr text) { ::SysFreeString(text); }

namespace {
// The exports' lock: a recursive mutex, ready without any set-up.
pthread_mutex_t exportLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
// Set by RetireExportLock; the unload hook of this build does not call
// it, so that the release at exit waits for a call still running.
bool exportLockRetired = false;
}  // namespace

ExportLockScope::ExportLockScope()
    : held_(!exportLockRetired && ::pthread_mutex_lock(&exportLock) == 0) {}

ExportLockScope::~ExportLockScope() {
  if (held_) ::pthread_mutex_unlock(&exportLock);
}

void RetireExportLock() { exportLockRetired = true; }

LocalTime CurrentLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return LocalTime{parts.tm_wday, parts.tm_mon, parts.tm_mday,       parts.tm_hour,
                   parts.tm_min,  parts.tm_sec, parts.tm_year + 1900};
}

}  // namespace torvix::platform

// OLE Automation string layout: a 32-bit byte length, then the UTF-16
// units, then a zero unit; the handle points at the first unit.  These
// three functions are exported by libtorvix.so under their usual names.
// The strings come from the system heap, as the Windows functions take
// them from a heap of their own.
extern "C" {

TORVIX_API TorvixBstr SysAllocStringLen(const TorvixWideChar* source, unsigned int length) {
  if (length > (0x7fffffffu - 6u) / 2u) return nullptr;
  size_t bytes = sizeof(uint32_t) + (static_cast<size_t>(length) + 1) * sizeof(TorvixWideChar);
  char* block = static_cast<char*>(std::calloc(bytes, 1));
  if (block == nullptr) return nullptr;
  uint32_t byteLength = length * static_cast<uint32_t>(sizeof(TorvixWideChar));
  std::memcpy(block, &byteLength, sizeof byteLength);
  TorvixBstr text = reinterpret_cast<TorvixBstr>(block + sizeof(uint32_t));
  if (source != nullptr) std::memcpy(text, source, length * sizeof(TorvixWideChar));
  text[length] = 0;
  return text;
}

TORVIX_API void SysFreeString(TorvixBstr text) {
  if (text != nullptr) std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

TORVIX_API unsigned int SysStringLen(TorvixBstr text) {
  if (text == nullptr) return 0;
  uint32_t byteLength = 0;
  std::memcpy(&byteLength, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof byteLength);
  return static_cast<unsigned int>(byteLength / sizeof(TorvixWideChar));
}

}  // extern "C"
