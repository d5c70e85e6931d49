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
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/call_counts.h"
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

// Letter case.  A panel written for Windows names its files in any case
// ("Dname=drilling.com" for Drilling.com), and Windows finds them.  The
// layer therefore takes a path whose exact name is missing once more with
// every missing component replaced by an entry of its folder that equals it
// without case (a-z against A-Z, as the library compares names); only then
// is the path missing.  The exact name always comes first; of several
// entries that differ only in case (impossible on Windows) the first in
// byte order is taken, so the choice never depends on the folder's order.
// The cost falls on a miss only: an exact name opens as before.

// Returns c with A-Z taken as a-z.
unsigned char FoldCase(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Returns true when a and b (length bytes of b) are equal without case.
bool EqualNoCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i])))
      return false;
  return a[length] == '\0';
}

// The folders listed for a miss, so that many misses in one folder (a
// wizard.ini of thousands of names, each looked for in five folders, or
// the trace file looked for on every call) list it once: per folder, a
// filter of the folded names of its entries, which tells for sure when no
// entry can match.  A filter holds while the folder is unchanged (device,
// inode, modification and change times); one of a folder changed less
// than kSettledMilliseconds before its listing (a change within the same
// time stamp could go unseen) holds only for the call that made it.  The
// filters are used only by the thread that holds the exports' lock, and
// forgotten whenever the layer itself creates, renames or removes a file.
// Outside an export (the tool's own reading) nothing is kept.
constexpr size_t kFolderFilters = 8;
constexpr size_t kFilterFolderCapacity = 512;  // longer folder paths are listed every time
constexpr size_t kFilterBits = 32768;
// (File times come from a coarse clock, a tick of 10 ms at most.)
constexpr long long kSettledMilliseconds = 100;
struct FolderFilter {
  bool used;
  bool lasting;         // also for later calls while the folder is unchanged
  unsigned generation;  // the call that listed it
  long long checked;    // when the folder was last seen unchanged (CoarseMilliseconds)
  dev_t device;
  ino_t inode;
  struct timespec modified, changed;
  char folder[kFilterFolderCapacity];
  unsigned char bits[kFilterBits / 8];
};
FolderFilter folderFilters[kFolderFilters];
size_t nextFolderFilter = 0;
// Depth of the exports' lock, its holder and the number of its outermost
// scopes so far; written only by the holder.
std::atomic<int> exportDepth{0};
std::atomic<pthread_t> exportHolder{};
unsigned exportGeneration = 0;

// Returns true when the calling thread holds the exports' lock.
bool InsideExport() {
  return exportDepth.load(std::memory_order_relaxed) > 0 &&
         ::pthread_equal(exportHolder.load(std::memory_order_relaxed), ::pthread_self());
}

void ForgetFolderFilters() {
  for (FolderFilter& filter : folderFilters) filter.used = false;
}

// The two filter positions of a folded name (FNV-1a over its folded bytes).
void FilterPositions(const char* name, size_t length, size_t* first, size_t* second) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < length; ++i) {
    hash ^= FoldCase(static_cast<unsigned char>(name[i]));
    hash *= 1099511628211ull;
  }
  *first = static_cast<size_t>(hash % kFilterBits);
  *second = static_cast<size_t>((hash >> 32) % kFilterBits);
}

// Returns a monotonic time in milliseconds, read without a system call.
long long CoarseMilliseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Returns t in milliseconds.
long long Milliseconds(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Returns the time of day in milliseconds, read without a system call, as
// file times are taken.
long long RealMilliseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return Milliseconds(now);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Returns the filter of folder (whose stat is info), filled from its
// entries when none holds; null when none can be kept (outside an export,
// a long folder path, a folder that cannot be listed).
const FolderFilter* FilterOf(const char* folder, const struct stat& info) {
  if (!InsideExport()) return nullptr;
  size_t folderLength = std::strlen(folder);
  if (folderLength >= kFilterFolderCapacity) return nullptr;
  for (FolderFilter& filter : folderFilters) {
    if (!filter.used || std::strcmp(filter.folder, folder) != 0) continue;
    if ((filter.lasting || filter.generation == exportGeneration) && filter.device == info.st_dev &&
        filter.inode == info.st_ino && SameTime(filter.modified, info.st_mtim) &&
        SameTime(filter.changed, info.st_ctim)) {
      filter.checked = CoarseMilliseconds();
      return &filter;
    }
    filter.used = false;  // the folder changed
  }
  DIR* entries = ::opendir(folder);
  if (entries == nullptr) return nullptr;
  FolderFilter& filter = folderFilters[nextFolderFilter];
  nextFolderFilter = (nextFolderFilter + 1) % kFolderFilters;
  std::memset(filter.bits, 0, sizeof filter.bits);
  while (const dirent* entry = ::readdir(entries)) {
    size_t first = 0;
    size_t second = 0;
    FilterPositions(entry->d_name, std::strlen(entry->d_name), &first, &second);
    filter.bits[first / 8] =
        static_cast<unsigned char>(filter.bits[first / 8] | (1u << (first % 8)));
    filter.bits[second / 8] =
        static_cast<unsigned char>(filter.bits[second / 8] | (1u << (second % 8)));
  }
  ::closedir(entries);
  std::memcpy(filter.folder, folder, folderLength + 1);
  filter.device = info.st_dev;
  filter.inode = info.st_ino;
  filter.modified = info.st_mtim;
  filter.changed = info.st_ctim;
  filter.generation = exportGeneration;
  filter.checked = CoarseMilliseconds();
  const long long settled = RealMilliseconds() - kSettledMilliseconds;
  filter.lasting = Milliseconds(info.st_mtim) < settled && Milliseconds(info.st_ctim) < settled;
  filter.used = true;
  return &filter;
}

// Returns false when the filter tells for sure that no entry equals name
// (length bytes) without case.
bool MayHold(const FolderFilter& filter, const char* name, size_t length) {
  size_t first = 0;
  size_t second = 0;
  FilterPositions(name, length, &first, &second);
  return (filter.bits[first / 8] & (1u << (first % 8))) != 0 &&
         (filter.bits[second / 8] & (1u << (second % 8))) != 0;
}

// How long a filter seen unchanged is taken without looking at its folder
// again.  Only names in another case depend on it (an exact name is always
// opened first): one written into the folder meanwhile is found at most
// this late.  It spares the misses of every call (dh.ini in the folders
// before its own, the trace file) a system call each.
constexpr long long kTrustMilliseconds = 1000;

// Returns the filter of folder when it holds without a look at the folder.
const FolderFilter* TrustedFilter(const char* folder) {
  const long long now = CoarseMilliseconds();
  for (const FolderFilter& filter : folderFilters)
    if (filter.used && (filter.lasting || filter.generation == exportGeneration) &&
        now - filter.checked < kTrustMilliseconds && std::strcmp(filter.folder, folder) == 0)
      return &filter;
  return nullptr;
}

// Returns true when the filters tell for sure that mapped, whose exact
// open failed as missing, names nothing in any case: walking up from its
// folder to the first one with a filter (first without any system call,
// then looking at each folder), that folder holds no entry equal to the
// component below it without case.
bool SurelyMissing(const char* mapped) {
  if (!InsideExport()) return false;
  const char* end = mapped + std::strlen(mapped);
  for (int look = 0; look < 2; ++look) {
    const char* componentEnd = end;
    for (const char* slash = componentEnd; slash > mapped;) {
      --slash;
      if (*slash != '/') continue;
      const size_t folderLength = static_cast<size_t>(slash - mapped);
      const char* component = slash + 1;
      const size_t componentLength = static_cast<size_t>(componentEnd - component);
      const bool dots = component[0] == '.' &&
                        (componentLength == 1 || (componentLength == 2 && component[1] == '.'));
      if (folderLength == 0 || folderLength >= kFilterFolderCapacity || componentLength == 0 ||
          dots)
        return false;
      char folder[kFilterFolderCapacity];
      std::memcpy(folder, mapped, folderLength);
      folder[folderLength] = '\0';
      const FolderFilter* filter = nullptr;
      if (look == 0) {
        filter = TrustedFilter(folder);
      } else {
        struct stat info {};
        if (::stat(folder, &info) != 0) {
          if (errno != ENOENT) return false;
          componentEnd = slash;  // the folder is missing too: one level up
          continue;
        }
        if (!S_ISDIR(info.st_mode)) return false;
        filter = FilterOf(folder, info);
        if (filter == nullptr) return false;
      }
      if (filter != nullptr) {
        if (!MayHold(*filter, component, componentLength)) return true;
        if (look == 1) return false;
        break;  // it may be there: look at the folders themselves
      }
      componentEnd = slash;
    }
  }
  return false;
}

// Returns true with the entry of folder ("" for the current one) that
// equals name (length bytes) without case written into found (kMaxPath
// bytes), the first in byte order when several do; false when none does.
bool FindNoCase(const char* folder, const char* name, size_t length, char* found) {
  const char* listed = folder[0] != '\0' ? folder : ".";
  struct stat info {};
  if (InsideExport() && ::stat(listed, &info) == 0)
    if (const FolderFilter* filter = FilterOf(listed, info))
      if (!MayHold(*filter, name, length)) return false;
  DIR* entries = ::opendir(listed);
  if (entries == nullptr) return false;
  bool any = false;
  while (const dirent* entry = ::readdir(entries)) {
    if (!EqualNoCase(entry->d_name, name, length)) continue;
    if (!any || std::strcmp(entry->d_name, found) < 0) std::strcpy(found, entry->d_name);
    any = true;
  }
  ::closedir(entries);
  return any;
}

// Returns true with mapped resolved into resolved (kMaxPath bytes): each
// component that does not exist under its own name is replaced by the
// entry of its folder that equals it without case.  With lastMayBeMissing
// the last component stays as written when no entry matches it (a file
// about to be created); *lastFound tells whether it was found.  False when
// some component matches nothing.
bool ResolveCase(const char* mapped, char* resolved, bool lastMayBeMissing, bool* lastFound) {
  size_t length = 0;  // of resolved
  const char* p = mapped;
  if (*p == '/') {
    resolved[length++] = '/';
    while (*p == '/') ++p;
  }
  resolved[length] = '\0';
  *lastFound = true;
  while (*p != '\0') {
    const char* end = p;
    while (*end != '\0' && *end != '/') ++end;
    const size_t part = static_cast<size_t>(end - p);
    const bool last = *end == '\0' || end[std::strspn(end, "/")] == '\0';
    if (length + part + 2 > kMaxPath) return false;
    // 1. The component under its own name ("." and ".." always).
    std::memcpy(resolved + length, p, part);
    resolved[length + part] = '\0';
    struct stat info {};
    bool exact = (part == 1 && p[0] == '.') || (part == 2 && p[0] == '.' && p[1] == '.') ||
                 ::lstat(resolved, &info) == 0;
    if (!exact) {
      // 2. An entry of its folder in another case.
      char folder[kMaxPath];
      std::memcpy(folder, resolved, length);
      folder[length > 1 ? length - 1 : length] = '\0';  // without the separator, "/" kept
      char found[kMaxPath];
      if (FindNoCase(folder, p, part, found) && length + std::strlen(found) + 2 <= kMaxPath) {
        std::strcpy(resolved + length, found);
      } else if (last && lastMayBeMissing) {
        *lastFound = false;  // stays as written
      } else {
        return false;
      }
    }
    length = std::strlen(resolved);
    // 3. The separators behind it, kept as one.
    p = end;
    if (*p == '/') {
      resolved[length++] = '/';
      resolved[length] = '\0';
      while (*p == '/') ++p;
    }
  }
  return true;
}

// Returns true with the path to use instead of mapped in resolved, when
// mapped is missing (errno ENOENT from the caller's attempt) and its
// components in another case name an existing entry (or, with
// lastMayBeMissing, an existing folder).
bool RetryInOtherCase(const char* mapped, char* resolved, bool lastMayBeMissing, bool* lastFound) {
  if (errno != ENOENT) return false;
  if (SurelyMissing(mapped)) {
    *lastFound = false;
    return false;
  }
  if (!ResolveCase(mapped, resolved, lastMayBeMissing, lastFound)) return false;
  return std::strcmp(resolved, mapped) != 0;
}
}  // namespace

int OpenDescriptor(const char* path, FileAccess access) {
  Count(callCounts.opens);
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
  // A file that may be created is first opened as an existing one, so
  // that a file under the name in another case is opened, as on Windows,
  // rather than a second one created beside it.
  const bool mayCreate = access.create && !access.exclusive;
  SystemCallSeam::NoteOpen(static_cast<unsigned long>(mayCreate ? flags & ~O_CREAT : flags));
  int descriptor = ::open(mapped, mayCreate ? flags & ~O_CREAT : flags, 0666);
  // The name in another case, as Windows would open it; a new file goes
  // into the folder found that way, and an exclusive creation fails where
  // Windows would find a file under the name.
  char resolved[kMaxPath];
  bool lastFound = false;
  if (descriptor < 0 && errno == ENOENT) {
    const char* target = mapped;
    if (RetryInOtherCase(mapped, resolved, access.create, &lastFound)) {
      if (access.create && access.exclusive && lastFound) return -1;
      target = resolved;
    } else {
      lastFound = false;
    }
    if (target != mapped || mayCreate) {
      SystemCallSeam::NoteOpen(static_cast<unsigned long>(lastFound ? flags & ~O_CREAT : flags));
      descriptor = ::open(target, lastFound ? flags & ~O_CREAT : flags, 0666);
    }
  }
  if (descriptor < 0) return -1;
  if (access.create) ForgetFolderFilters();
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
  Count(callCounts.lengths);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return -1;
  return SystemCallSeam::SeenLength(static_cast<long long>(info.st_size));
}

int ReadDescriptor(int descriptor, void* buffer, unsigned count) {
  Count(callCounts.reads);
  // One request, like the C runtime's read; a request is retried only when
  // a signal interrupted it before anything was read.
  for (;;) {
    ssize_t n = ::read(descriptor, buffer, count);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

int WriteDescriptor(int descriptor, const void* buffer, unsigned count) {
  Count(callCounts.writes);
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
  Count(callCounts.flushes);
  for (;;) {
    SystemCallSeam::Note('F');
    if (::fsync(descriptor) == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

int CloseDescriptor(int descriptor) {
  Count(callCounts.closes);
  SystemCallSeam::Note('C');
  const bool closed = ::close(descriptor) == 0;
  return closed && !SystemCallSeam::FailsCloses() ? 0 : -1;
}

int AdoptPermissions(int descriptor, const char* model) {
  Count(callCounts.adoptions);
  char mapped[kMaxPath];
  if (!MapPath(model, mapped)) return -1;
  struct stat info {};
  char resolved[kMaxPath];
  bool lastFound = false;
  if (::stat(mapped, &info) != 0) {
    if (!RetryInOtherCase(mapped, resolved, false, &lastFound) || ::stat(resolved, &info) != 0)
      return errno == ENOENT ? 0 : -1;
    std::memcpy(mapped, resolved, std::strlen(resolved) + 1);  // the file in another case
  }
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
  Count(callCounts.replaces);
  // The rename goes by name; the open descriptor keeps the file held.
  if (descriptor < 0) return -1;
  char mappedFrom[kMaxPath];
  char mappedTo[kMaxPath];
  if (!MapPath(from, mappedFrom) || !MapPath(to, mappedTo)) return -1;
  // rename would put the file in place of a FIFO or a device node as well;
  // only a regular file (or nothing) may stand at to.
  // Both names as Windows would take them: the file to replace may stand
  // under to in another case, and from lies in the folder found that way.
  char resolvedFrom[kMaxPath];
  char resolvedTo[kMaxPath];
  bool lastFound = false;
  struct stat info {};
  if (::lstat(mappedFrom, &info) != 0 &&
      RetryInOtherCase(mappedFrom, resolvedFrom, false, &lastFound))
    std::memcpy(mappedFrom, resolvedFrom, std::strlen(resolvedFrom) + 1);
  if (::lstat(mappedTo, &info) != 0 && RetryInOtherCase(mappedTo, resolvedTo, true, &lastFound))
    std::memcpy(mappedTo, resolvedTo, std::strlen(resolvedTo) + 1);
  if (::stat(mappedTo, &info) == 0 && !S_ISREG(info.st_mode)) return -1;
  ForgetFolderFilters();
  SystemCallSeam::Note('R');
  return ::rename(mappedFrom, mappedTo) == 0 ? 0 : -1;
}

size_t TextLength(const char* text) { return std::strlen(text); }

const char* FindByte(const char* from, char c, size_t count) {
  return static_cast<const char*>(std::memchr(from, c, count));
}

StampResult StampFile(const char* path, FileStamp* stamp) {
  Count(callCounts.stamps);
  char mapped[kMaxPath];
  if (!MapPath(path, mapped)) return StampResult::kUnknown;
  // The entry itself (a link is not followed), under its own name or, as
  // the open finds it, in another letter case.
  struct stat info {};
  if (::lstat(mapped, &info) != 0) {
    if (errno != ENOENT) return StampResult::kUnknown;
    char resolved[kMaxPath];
    bool lastFound = false;
    if (!RetryInOtherCase(mapped, resolved, false, &lastFound)) return StampResult::kMissing;
    if (::lstat(resolved, &info) != 0) return StampResult::kUnknown;
  }
  if (!S_ISREG(info.st_mode)) return StampResult::kUnknown;
  // A file written less than kSettledMilliseconds ago could be written
  // again within the same time stamp.  One written longer ago gets a new
  // modification time from any later write (the change time, which also
  // moves when the modification time is set back, is part of the stamp).
  if (Milliseconds(info.st_mtim) >= RealMilliseconds() - kSettledMilliseconds)
    return StampResult::kUnknown;
  auto part = [](auto value) { return static_cast<unsigned long long>(value); };
  *stamp =
      FileStamp{{part(info.st_dev), part(info.st_ino), part(info.st_size),
                 part(info.st_mtim.tv_sec), part(info.st_mtim.tv_nsec), part(info.st_ctim.tv_sec),
                 part(info.st_ctim.tv_nsec), part(info.st_mode) | part(info.st_uid) << 32}};
  return StampResult::kFile;
}

int RemoveFile(const char* path) {
  Count(callCounts.removals);
  char mapped[kMaxPath];
  if (!MapPath(path, mapped)) return -1;
  ForgetFolderFilters();
  if (::unlink(mapped) == 0) return 0;
  char resolved[kMaxPath];
  bool lastFound = false;
  return RetryInOtherCase(mapped, resolved, false, &lastFound) && ::unlink(resolved) == 0 ? 0 : -1;
}

int RemoveUnheldFile(const char* path) {
  Count(callCounts.removals);
  char mapped[kMaxPath];
  if (!MapPath(path, mapped)) return -1;
  int descriptor = ::open(mapped, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  char resolved[kMaxPath];
  bool lastFound = false;
  if (descriptor < 0 && RetryInOtherCase(mapped, resolved, false, &lastFound)) {
    std::memcpy(mapped, resolved, std::strlen(resolved) + 1);
    descriptor = ::open(mapped, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (descriptor < 0) return -1;
  ForgetFolderFilters();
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
  Count(callCounts.listings);
  char mapped[kMaxPath];
  if (folder == nullptr) return -1;
  if (folder[0] == '\0') folder = ".";
  if (!MapPath(folder, mapped)) return -1;
  DIR* entries = ::opendir(mapped);
  char resolved[kMaxPath];
  bool lastFound = false;
  if (entries == nullptr && RetryInOtherCase(mapped, resolved, false, &lastFound))
    entries = ::opendir(resolved);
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

int ReadEnvironmentValue(const char* name, char* out, size_t capacity) {
  if (capacity == 0) return 1;
  out[0] = '\0';
  const char* value = std::getenv(name);
  if (value == nullptr) return -1;
  const size_t length = std::strlen(value);
  if (length >= capacity) return 1;
  std::memcpy(out, value, length + 1);
  return 0;
}

int SetEnvironmentValue(const char* name, const char* value) {
  return value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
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
    : held_(!exportLockRetired && ::pthread_mutex_lock(&exportLock) == 0) {
  if (!held_) return;
  // The outermost scope of a call starts with no folder filters.
  if (exportDepth.load(std::memory_order_relaxed) == 0) {
    ++exportGeneration;  // filters of the last call that were not lasting end
    exportHolder.store(::pthread_self(), std::memory_order_relaxed);
  }
  exportDepth.fetch_add(1, std::memory_order_relaxed);
}

ExportLockScope::~ExportLockScope() {
  if (!held_) return;
  exportDepth.fetch_sub(1, std::memory_order_relaxed);
  ::pthread_mutex_unlock(&exportLock);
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
