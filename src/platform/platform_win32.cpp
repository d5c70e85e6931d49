// Windows platform layer: the C runtime's low-level file access, the system
// ANSI code page, OLE Automation strings, the local time and the DLL entry
// point.
// rand_s is declared only on request.
#define _CRT_RAND_S
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>  // with oleauto.h (SysAllocStringLen, SysFreeString)

#include "platform/platform.h"

namespace torvix::platform {

int OpenDescriptor(const char* path, FileAccess access) {
  if (path == nullptr || path[0] == '\0') return -1;
  int flags = 0;
  if (access.read && access.write)
    flags = _O_RDWR;
  else if (access.write)
    flags = _O_WRONLY;
  else
    flags = _O_RDONLY;
  if (access.create) flags |= _O_CREAT;
  // Fails when anything already stands under the name (the system's
  // CREATE_NEW), so a file or link planted there is never opened.
  if (access.create && access.exclusive) flags |= _O_EXCL;
  if (access.truncate) flags |= _O_TRUNC;
  if (access.append) flags |= _O_APPEND;
  // Untranslated: a "\n" the library writes stays one line-feed byte, and
  // a CR LF read stays two bytes.
  flags |= _O_BINARY;
  // Keeps the descriptor from being inherited by programs the caller starts.
  flags |= _O_NOINHERIT;
  int descriptor = ::_open(path, flags, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return -1;
  // Only a file on a disk holds a file text: a device (CON, NUL, COM1) or a
  // pipe reads as missing, as in the Linux layer.
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK) {
    ::_close(descriptor);
    return -1;
  }
  return descriptor;
}

long DescriptorLength(int descriptor) { return ::_filelength(descriptor); }

int ReadDescriptor(int descriptor, void* buffer, unsigned count) {
  // One request, like the Linux layer; the C runtime gives -1 on error.
  return ::_read(descriptor, buffer, count);
}

int WriteDescriptor(int descriptor, const void* buffer, unsigned count) {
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

int FlushDescriptor(int descriptor) { return ::_commit(descriptor) == 0 ? 0 : -1; }

int CloseDescriptor(int descriptor) { return ::_close(descriptor) == 0 ? 0 : -1; }

namespace {
// A replace that the system refuses for a moment (another program is just
// replacing or reading the same file) is tried again after a pause, up to
// half a second in all.
constexpr int kReplaceTries = 50;
constexpr DWORD kReplacePauseMilliseconds = 10;
}  // namespace

int ReplaceFile(const char* from, const char* to) {
  if (from == nullptr || from[0] == '\0' || to == nullptr || to[0] == '\0') return -1;
  // One step that replaces an existing file, like rename on Linux; both
  // files stand in the same folder, so no copy is ever needed.  Windows
  // refuses it (access denied) while another process replaces the same
  // file or holds it open; only that is waited for.  A folder at to gives
  // the same error for good, so it fails at once.
  DWORD attributes = ::GetFileAttributesA(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return -1;
  for (int attempt = 0; attempt < kReplaceTries; ++attempt) {
    if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return 0;
    DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return -1;
    ::Sleep(kReplacePauseMilliseconds);
  }
  return -1;
}

int RemoveFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  return ::_unlink(path) == 0 ? 0 : -1;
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

LocalTime CurrentLocalTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return LocalTime{now.wDayOfWeek, now.wMonth - 1, now.wDay, now.wHour,
                   now.wMinute,    now.wSecond,    now.wYear};
}

}  // namespace torvix::platform
