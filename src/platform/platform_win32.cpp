// Windows platform layer: file access through the system's own calls
// (long-path forms, share modes, renaming an open file) behind C runtime
// descriptors, the system ANSI code page, OLE Automation strings, the local
// time and the DLL entry point.
// rand_s is declared only on request.
#define _CRT_RAND_S
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>  // with oleauto.h (SysAllocStringLen, SysFreeString)

#include <atomic>
#include <cstdint>

#include "platform/call_counts.h"
#include "platform/platform.h"

namespace torvix::platform {

namespace {
// Longest path the layer takes, in UTF-16 units with the terminator, as in
// the Linux layer; longer paths fail to open.
constexpr DWORD kMaxPath = 4096;
// A full path of this length or more goes to the system in its long-path
// form ("\\?\" in front): without it, the system refuses paths from
// MAX_PATH on (folders already 12 units earlier).
constexpr DWORD kPlainPathLimit = MAX_PATH - 12;
// Every open shares reading and writing with other programs, like the C
// runtime's.  Removing or renaming is not shared: a file open here cannot
// be removed under it, and a new file is held that way while it lives.
constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

// An open or a replace that the system refuses for a moment (another
// program is just replacing or reading the same file) is tried again after
// a pause, up to half a second in all.
constexpr int kBusyTries = 50;
constexpr DWORD kBusyPauseMilliseconds = 10;

// Returns the FNV-1a hash of the length units of text, letters taken
// without case as the file system takes them.
unsigned long long HashWithoutCase(const wchar_t* text, DWORD length) {
  unsigned long long hash = 1469598103934665603ull;
  for (DWORD i = 0; i < length; ++i) {
    wchar_t unit = text[i];
    if (unit >= L'a' && unit <= L'z') unit = static_cast<wchar_t>(unit - L'a' + L'A');
    hash ^= static_cast<unsigned short>(unit);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Returns true with path in UTF-16 in wide (kMaxPath units), in the
// long-path form when its full path needs it; false for a null, empty or
// too long path, or one the ANSI code page cannot read.  fullHash, when
// given, receives a hash of the full path, which tells the places of two
// relative paths apart.
bool WidePath(const char* path, wchar_t* wide, unsigned long long* fullHash = nullptr) {
  if (path == nullptr || path[0] == '\0') return false;
  int units = ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, static_cast<int>(kMaxPath));
  if (units <= 0) return false;
  wchar_t full[kMaxPath];
  DWORD length = ::GetFullPathNameW(wide, kMaxPath, full, nullptr);
  if (length == 0 || length >= kMaxPath) return false;
  if (fullHash != nullptr) *fullHash = HashWithoutCase(full, length);
  if (length < kPlainPathLimit) return true;
  // A device or a path already in a long form ("\\.\", "\\?\") stays
  // as it is; a share "\\server\..." becomes "\\?\UNC\server\...".
  if (full[0] == L'\\' && full[1] == L'\\' && (full[2] == L'.' || full[2] == L'?')) {
    ::lstrcpyW(wide, full);
    return true;
  }
  const bool share = full[0] == L'\\' && full[1] == L'\\';
  const wchar_t* prefix = share ? L"\\\\?\\UNC" : L"\\\\?\\";
  const wchar_t* rest = share ? full + 1 : full;
  if (static_cast<DWORD>(::lstrlenW(prefix) + ::lstrlenW(rest)) >= kMaxPath) return false;
  ::lstrcpyW(wide, prefix);
  ::lstrcatW(wide, rest);
  return true;
}

// SetFileInformationByHandle, which renames an open file through its own
// handle (Windows Vista on); null on Windows XP, whose kernel32 lacks it.
using RenameByHandle = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
RenameByHandle FindRenameByHandle() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  FARPROC found =
      kernel != nullptr ? ::GetProcAddress(kernel, "SetFileInformationByHandle") : nullptr;
  return reinterpret_cast<RenameByHandle>(reinterpret_cast<void (*)()>(found));
}
const RenameByHandle renameByHandle = FindRenameByHandle();

// GetFileInformationByHandleEx (Windows Vista on), which reads only the
// attributes asked for; null on Windows XP.  GetFileInformationByHandle,
// the fallback, also asks the volume for its serial number, which costs
// more than the open itself (under wine several hundred microseconds).
using InformationByHandle = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
InformationByHandle FindInformationByHandle() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  FARPROC found =
      kernel != nullptr ? ::GetProcAddress(kernel, "GetFileInformationByHandleEx") : nullptr;
  return reinterpret_cast<InformationByHandle>(reinterpret_cast<void (*)()>(found));
}
const InformationByHandle informationByHandle = FindInformationByHandle();

// Returns true with the attributes of the open file in *attributes.
bool HandleAttributes(HANDLE handle, DWORD* attributes) {
  if (informationByHandle != nullptr) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!informationByHandle(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
    *attributes = tag.FileAttributes;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  *attributes = info.dwFileAttributes;
  return true;
}

// Returns true when error is one that another program's replace or open
// of the same file causes for a moment.
bool Busy(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }
}  // namespace

int OpenDescriptor(const char* path, FileAccess access) {
  Count(callCounts.opens);
  wchar_t wide[kMaxPath];
  if (!WidePath(path, wide)) return -1;
  DWORD desired = 0;
  if (access.read) desired |= GENERIC_READ;
  if (access.write) desired |= GENERIC_WRITE;
  // Fails when anything already stands under the name (a file, or a link
  // followed or not), so a file or link planted there is never opened.
  // The new file can be renamed through its own handle (ReplaceFile).
  DWORD disposition = OPEN_EXISTING;
  if (access.create) disposition = access.exclusive ? CREATE_NEW : OPEN_ALWAYS;
  if (access.create && access.exclusive) desired |= DELETE;
  // A reparse point (a symbolic link, a junction) is opened itself rather
  // than followed, so that it can be refused below.
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (access.noLink) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  // Without a rename through the handle (Windows XP) the new file is put
  // in place by its name, which needs its removal shared; it is then held
  // against another run's cleanup only until that run's own removal.
  DWORD share = kShared;
  if (access.create && access.exclusive && renameByHandle == nullptr) share |= FILE_SHARE_DELETE;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kBusyTries; ++attempt) {
    SystemCallSeam::NoteOpen(flags);
    handle = ::CreateFileW(wide, desired, share, nullptr, disposition, flags, nullptr);
    if (handle != INVALID_HANDLE_VALUE || !Busy(::GetLastError())) break;
    ::Sleep(kBusyPauseMilliseconds);
  }
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // Only a file on a disk holds a file text: a device (CON, NUL, COM1) or a
  // pipe reads as missing, as in the Linux layer; with noLink so does a
  // reparse point.  A file is emptied only once it passed these tests.
  DWORD attributes = 0;
  bool accepted = ::GetFileType(handle) == FILE_TYPE_DISK && HandleAttributes(handle, &attributes);
  if (SystemCallSeam::PretendsLink()) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  accepted = accepted && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
             (!access.noLink || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0);
  if (accepted && access.truncate) accepted = ::SetEndOfFile(handle) != 0;
  // Untranslated: a "\n" the library writes stays one line-feed byte, and
  // a CR LF read stays two bytes.  The handle is not inherited by programs
  // the caller starts (CreateFileW without security attributes).
  const int mode = access.append ? _O_APPEND : 0;
  int descriptor = accepted ? ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), mode) : -1;
  if (descriptor < 0) {
    ::CloseHandle(handle);
    return -1;
  }
  ::_setmode(descriptor, _O_BINARY);
  return descriptor;
}

long long DescriptorLength(int descriptor) {
  Count(callCounts.lengths);
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  LARGE_INTEGER length{};
  if (handle == INVALID_HANDLE_VALUE || !::GetFileSizeEx(handle, &length)) return -1;
  return SystemCallSeam::SeenLength(length.QuadPart);
}

int ReadDescriptor(int descriptor, void* buffer, unsigned count) {
  Count(callCounts.reads);
  // One request, like the Linux layer; the C runtime gives -1 on error.
  return ::_read(descriptor, buffer, count);
}

int WriteDescriptor(int descriptor, const void* buffer, unsigned count) {
  Count(callCounts.writes);
  // The runtime may write fewer bytes than asked (a full disk writes what
  // fits); anything short of the whole count is a failure.
  const char* p = static_cast<const char*>(buffer);
  unsigned done = 0;
  while (done < count) {
    int n = ::_write(descriptor, p + done, count - done);
    if (n <= 0) return -1;
    done += static_cast<unsigned>(n);
  }
  return static_cast<int>(done);
}

int FlushDescriptor(int descriptor) {
  Count(callCounts.flushes);
  SystemCallSeam::Note('F');
  return ::_commit(descriptor) == 0 ? 0 : -1;
}

int CloseDescriptor(int descriptor) {
  Count(callCounts.closes);
  SystemCallSeam::Note('C');
  const bool closed = ::_close(descriptor) == 0;
  return closed && !SystemCallSeam::FailsCloses() ? 0 : -1;
}

int AdoptPermissions(int descriptor, const char* model) {
  Count(callCounts.adoptions);
  (void)descriptor;  // the new file keeps the folder's permissions
  wchar_t wide[kMaxPath];
  if (!WidePath(model, wide)) return -1;
  DWORD attributes = ::GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
  }
  // The caller's read-only file stays; a folder is never replaced.
  return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0 ? 0 : -1;
}

int ReplaceFile(int descriptor, const char* from, const char* to) {
  Count(callCounts.replaces);
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  wchar_t wide[kMaxPath];
  wchar_t wideFrom[kMaxPath];
  if (handle == INVALID_HANDLE_VALUE || !WidePath(to, wide) || !WidePath(from, wideFrom)) return -1;
  // One step that replaces an existing file, like rename on Linux; both
  // files stand in the same folder, so no copy is ever needed.  The handle
  // stays open, so no other run can remove the file before it is in
  // place.  Windows refuses it (access denied) while another process
  // replaces the same file or holds it open; only that is waited for.  A
  // folder at to gives the same error for good, so it fails at once.
  DWORD attributes = ::GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return -1;
  const DWORD nameBytes = static_cast<DWORD>(::lstrlenW(wide)) * sizeof(wchar_t);
  // FILE_RENAME_INFO with the name behind it, in a buffer aligned for it.
  union {
    FILE_RENAME_INFO info;
    char bytes[sizeof(FILE_RENAME_INFO) + kMaxPath * sizeof(wchar_t)];
  } rename{};
  rename.info.ReplaceIfExists = TRUE;
  rename.info.RootDirectory = nullptr;
  rename.info.FileNameLength = nameBytes;
  ::CopyMemory(rename.info.FileName, wide, nameBytes + sizeof(wchar_t));
  const DWORD size = static_cast<DWORD>(sizeof(FILE_RENAME_INFO) + nameBytes);
  for (int attempt = 0; attempt < kBusyTries; ++attempt) {
    SystemCallSeam::Note('R');
    const BOOL moved = renameByHandle != nullptr
                           ? renameByHandle(handle, FileRenameInfo, &rename.info, size)
                           : ::MoveFileExW(wideFrom, wide, MOVEFILE_REPLACE_EXISTING);
    if (moved) return 0;
    DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && !Busy(error)) return -1;
    ::Sleep(kBusyPauseMilliseconds);
  }
  return -1;
}

namespace {
// The searches of long texts go a 32-bit word at a time.  A word is read
// only from an address that is a multiple of its size, so it never reaches
// into the next page: the text length reads up to the word that holds the
// terminator, the byte search never past the count.
using Word = uint32_t;
constexpr Word kLowBits = 0x01010101u;
constexpr Word kHighBits = 0x80808080u;

Word WordAt(const char* p) {
  Word word;
  ::CopyMemory(&word, p, sizeof word);
  return word;
}

// True when one of the word's bytes is zero.
bool HoldsZero(Word word) { return ((word - kLowBits) & ~word & kHighBits) != 0; }

bool Aligned(const char* p) { return reinterpret_cast<uintptr_t>(p) % sizeof(Word) == 0; }
}  // namespace

size_t TextLength(const char* text) {
  const char* p = text;
  for (; !Aligned(p); ++p)
    if (*p == '\0') return static_cast<size_t>(p - text);
  while (!HoldsZero(WordAt(p))) p += sizeof(Word);
  while (*p != '\0') ++p;
  return static_cast<size_t>(p - text);
}

const char* FindByte(const char* from, char c, size_t count) {
  const char* p = from;
  const char* end = from + count;
  for (; p < end && !Aligned(p); ++p)
    if (*p == c) return p;
  const Word pattern = kLowBits * static_cast<unsigned char>(c);
  while (static_cast<size_t>(end - p) >= sizeof(Word) && !HoldsZero(WordAt(p) ^ pattern))
    p += sizeof(Word);
  for (; p < end; ++p)
    if (*p == c) return p;
  return nullptr;
}

namespace {
// A file whose last write lies less than this far back is not stamped:
// its time stamp could still be that of the next write (FAT keeps the
// time of a write in steps of two seconds, NTFS in steps of the system
// clock's tick).  In 100-nanosecond units.
constexpr unsigned long long kSettledTime = 3ull * 10000000ull;

unsigned long long FileTimeValue(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
}  // namespace

StampResult StampFile(const char* path, FileStamp* stamp) {
  Count(callCounts.stamps);
  wchar_t wide[kMaxPath];
  unsigned long long place = 0;
  if (!WidePath(path, wide, &place)) return StampResult::kUnknown;
  // The attributes of the file's own entry, without opening it: a request
  // of its own on Windows, and under wine none to its server.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide, GetFileExInfoStandard, &data)) {
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? StampResult::kMissing
                                                                          : StampResult::kUnknown;
  }
  // A reparse point tells nothing of the file it leads to.
  if ((data.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
    return StampResult::kUnknown;
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const unsigned long long written = FileTimeValue(data.ftLastWriteTime);
  if (written >= FileTimeValue(now) || FileTimeValue(now) - written < kSettledTime)
    return StampResult::kUnknown;
  *stamp =
      FileStamp{{written, FileTimeValue(data.ftCreationTime),
                 (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                 data.dwFileAttributes, place, 0, 0, 0}};
  return StampResult::kFile;
}

int RemoveFile(const char* path) {
  Count(callCounts.removals);
  wchar_t wide[kMaxPath];
  if (!WidePath(path, wide)) return -1;
  return ::DeleteFileW(wide) ? 0 : -1;
}

int RemoveUnheldFile(const char* path) {
  Count(callCounts.removals);
  wchar_t wide[kMaxPath];
  if (!WidePath(path, wide)) return -1;
  // A file that a live run holds open cannot be removed (its open does not
  // share removal); a run that ended, killed or not, holds nothing.  A
  // reparse point is not removed.
  DWORD attributes = ::GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return -1;
  return ::DeleteFileW(wide) ? 0 : -1;
}

int ListFolder(const char* folder, FolderEntryVisitor visit, void* context) {
  Count(callCounts.listings);
  if (folder == nullptr) return -1;
  // The folder's entries: "folder\*", or "*" for the current folder.
  char pattern[kMaxPath];
  size_t length = static_cast<size_t>(::lstrlenA(folder));
  if (length + 3 > kMaxPath) return -1;
  ::lstrcpyA(pattern, folder);
  if (length > 0 && folder[length - 1] != '\\' && folder[length - 1] != '/' &&
      folder[length - 1] != ':')
    ::lstrcatA(pattern, "\\");
  ::lstrcatA(pattern, "*");
  wchar_t wide[kMaxPath];
  if (!WidePath(pattern, wide)) return -1;
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW(wide, &entry);
  if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
  do {
    if (::lstrcmpW(entry.cFileName, L".") == 0 || ::lstrcmpW(entry.cFileName, L"..") == 0) continue;
    // A name that the code page holds only approximately names some other
    // file in 8-bit text; it is left out.
    char name[MAX_PATH * 2];
    BOOL approximate = FALSE;
    int bytes = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, entry.cFileName, -1, name,
                                      sizeof name, nullptr, &approximate);
    if (bytes > 0 && !approximate) visit(name, context);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return 0;
}

bool RandomBytes(unsigned char* out, size_t count) {
  for (size_t i = 0; i < count; i += sizeof(unsigned int)) {
    unsigned int value = 0;
    if (::rand_s(&value) != 0) return false;
    for (size_t k = 0; k < sizeof value && i + k < count; ++k)
      out[i + k] = static_cast<unsigned char>(value >> (8 * k));
  }
  return true;
}

int ReadEnvironmentValue(const char* name, char* out, size_t capacity) {
  if (capacity == 0) return 1;
  out[0] = '\0';
  // The system's own block, not the C runtime's copy taken at its start.
  // A value that is set but empty reads as 0 characters without an error.
  const DWORD room = capacity > 0xFFFFu ? 0xFFFFu : static_cast<DWORD>(capacity);
  ::SetLastError(ERROR_SUCCESS);
  const DWORD length = ::GetEnvironmentVariableA(name, out, room);
  if (length == 0) {
    out[0] = '\0';
    return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? -1 : 0;
  }
  if (length >= room) {
    out[0] = '\0';
    return 1;
  }
  return 0;
}

int SetEnvironmentValue(const char* name, const char* value) {
  return ::SetEnvironmentVariableA(name, value) ? 0 : -1;
}

int WideToAnsiLength(const TorvixWideChar* wide) {
  return ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
}

int WideToAnsi(const TorvixWideChar* wide, char* out, int capacity) {
  if (capacity <= 0) return 0;
  int written = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, out, capacity, nullptr, nullptr);
  // A text that does not fit fails as a whole (0); the system may have
  // filled the buffer partly, so it is emptied.
  if (written <= 0) {
    out[0] = '\0';
    return 0;
  }
  return written;
}

int AnsiToWide(const char* text, TorvixWideChar* out, int capacity) {
  if (capacity <= 0) return 0;
  int written = ::MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity);
  // Callers size out for the byte count plus one unit, which every code
  // page fits; should the system still fail, out holds an empty text.
  if (written <= 0) {
    out[0] = 0;
    return 0;
  }
  return written;
}

TorvixBstr AllocWideString(unsigned int length) { return ::SysAllocStringLen(nullptr, length); }

void FreeWideString(TorvixBstr text) { ::SysFreeString(text); }

namespace {
// The exports' lock: a critical section (recursive, in every Windows from
// XP on, no import beyond KERNEL32.dll), set up when the library is loaded
// and removed when it is unloaded.  The set-up that reports a failure is
// used, so that Windows XP short of memory gives a status instead of an
// exception at load.
struct ExportLock {
  CRITICAL_SECTION section;
  bool ready;
  ExportLock() : section(), ready(::InitializeCriticalSectionAndSpinCount(&section, 0) != 0) {}
  ~ExportLock() {
    if (ready) ::DeleteCriticalSection(&section);
    ready = false;
  }
  ExportLock(const ExportLock&) = delete;
  ExportLock& operator=(const ExportLock&) = delete;
};
ExportLock exportLock;
// Set at process detach: DllMain runs under the loader's own lock, and a
// thread that the ending process stopped may still own the section.
bool exportLockRetired = false;
}  // namespace

ExportLockScope::ExportLockScope() : held_(exportLock.ready && !exportLockRetired) {
  if (held_) ::EnterCriticalSection(&exportLock.section);
}

ExportLockScope::~ExportLockScope() {
  if (held_) ::LeaveCriticalSection(&exportLock.section);
}

void RetireExportLock() { exportLockRetired = true; }

LocalTime CurrentLocalTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return LocalTime{now.wDayOfWeek, now.wMonth - 1, now.wDay, now.wHour,
                   now.wMinute,    now.wSecond,    now.wYear};
}

}  // namespace torvix::platform
