// The platform layer: everything that differs between the Windows DLL and
// the Linux library.  Nothing outside src/platform tests which system it
// is built for.
#ifndef TORVIX_PLATFORM_PLATFORM_H
#define TORVIX_PLATFORM_PLATFORM_H

#include <cstddef>

#include "torvix.h"

namespace torvix::platform {

// Access wanted when a file is opened.  Files are always untranslated
// (binary): bytes are read and written unchanged.
struct FileAccess {
  bool read;
  bool write;
  bool create;
  bool truncate;
  bool append;
  // With create: the file must not exist yet (nor anything else under its
  // name, a symbolic link included); the open fails rather than reuse it.
  // The new file is held by the descriptor (RemoveUnheldFile leaves it)
  // and can be put in place with ReplaceFile.
  bool exclusive;
  // The file must be reached without a link at path itself: a symbolic
  // link there (on Windows any reparse point) fails like a missing file
  // and is neither followed nor changed.
  bool noLink;
};

// Opens path with the given access; a descriptor, or -1.  Only a regular
// file opens: a folder, a device, a FIFO or a socket fails like a missing
// file, and the open never waits for another program (a FIFO without a
// writer); on Windows an open that another program's replace of the file
// refuses for a moment (a sharing violation) is tried again for up to half
// a second.  Every path the caller could open works, a long one included
// (on Windows longer than MAX_PATH, through the system's long-path form).
// On Linux every "\" in the path is taken as "/", and a created file gets
// read and write permission for everyone, less the umask.
int OpenDescriptor(const char* path, FileAccess access);
// Length of the open file in bytes (the whole 64-bit length), or -1.
long long DescriptorLength(int descriptor);
// Reads up to count bytes; the number read, 0 at the end, -1 on error.
int ReadDescriptor(int descriptor, void* buffer, unsigned count);
// Writes count bytes; the number written, or -1.
int WriteDescriptor(int descriptor, const void* buffer, unsigned count);
// Writes what the system still holds of the file to the disk; 0, or -1.
int FlushDescriptor(int descriptor);
// 0, or -1 when closing fails.
int CloseDescriptor(int descriptor);

// Prepares the new file open as descriptor to take the place of the file
// model: 0 when nothing stands at model, or a regular file that the caller
// may write (on Linux the new file then gets its permissions and group);
// -1 when the caller may not write model (read-only, on Linux also a file
// without any write permission) or something other than a regular file
// stands there.
int AdoptPermissions(int descriptor, const char* model);
// Moves the file open as descriptor, created exclusively under the path
// from, to the path to, replacing a regular file that stands there; 0, or
// -1 when that cannot be done (the file to is then unchanged; a folder,
// device, FIFO or socket at to is never replaced).  The descriptor stays
// open and holds the file until it is closed.  Used to put a completely
// written file in place of the previous one.
// (windows.h defines ReplaceFile as a macro of its own; the name here is
// the layer's function.)
#ifdef ReplaceFile
#undef ReplaceFile
#endif
int ReplaceFile(int descriptor, const char* from, const char* to);
// Removes the file path; 0, or -1.
int RemoveFile(const char* path);
// Removes path when it is a regular, writable file (not a link, not
// read-only) that no descriptor of an exclusive creation holds, in this or
// any other live process; 0 when it was removed, -1 otherwise (the file is
// then untouched).
int RemoveUnheldFile(const char* path);

// Called with the name of each entry of a folder (no "." or ".."), and the
// context given to ListFolder.
using FolderEntryVisitor = void (*)(const char* name, void* context);
// Calls visit for every entry of folder ("" is the current folder) whose
// name the ANSI code page holds exactly; 0, or -1 when the folder cannot be
// read.
int ListFolder(const char* folder, FolderEntryVisitor visit, void* context);

// The length of text, and the first byte c of the count bytes at from (or
// null), for long texts (a whole file's): on Linux the C library's own; on
// Windows a machine word at a time, since the C runtime of the DLL (wine's)
// compares byte by byte, a quarter of a millisecond for a text of a
// megabyte.  Neither reads a byte of another page than the text's last.
size_t TextLength(const char* text);
const char* FindByte(const char* from, char c, size_t count);

// What the system tells of a file without opening it: enough to see
// cheaply, on a later call, whether a file read earlier may have changed
// since.  Two stamps of one file are equal only while its content, size,
// place and (on Linux) permissions have stayed the same.
struct FileStamp {
  unsigned long long parts[8];
};
enum class StampResult {
  kMissing,  // nothing stands at the path (an open fails as for a missing file)
  kFile,     // a regular file, stamped
  kUnknown,  // anything else: the caller reads the file
};
// Looks at path as OpenDescriptor would find it (the same long-path form; on
// Linux the same "\" and letter-case rules) without opening it.  kFile,
// with *stamp filled, only for a regular file reached without a link at
// path itself whose last write lies far enough back that any later write
// gives another stamp (a second change within the time-stamp granularity
// of the file system could keep the stamp of the first); kUnknown for a
// file changed just now, a folder, a link, a device, or a path the layer
// cannot look at.
StampResult StampFile(const char* path, FileStamp* stamp);
inline bool SameStamp(const FileStamp& a, const FileStamp& b) {
  for (size_t i = 0; i < sizeof a.parts / sizeof a.parts[0]; ++i)
    if (a.parts[i] != b.parts[i]) return false;
  return true;
}

// The layer's file operations called since the library was loaded, each
// call counted whether it succeeded or not: what a conversion asks of the
// system, the same on both builds.  The benchmarks report it per
// conversion and the tests hold the conversions to it.
struct CallCounts {
  long opens;      // OpenDescriptor
  long lengths;    // DescriptorLength
  long reads;      // ReadDescriptor
  long writes;     // WriteDescriptor
  long flushes;    // FlushDescriptor
  long closes;     // CloseDescriptor
  long adoptions;  // AdoptPermissions
  long replaces;   // ReplaceFile
  long removals;   // RemoveFile and RemoveUnheldFile
  long listings;   // ListFolder
  long stamps;     // StampFile
};
// Returns the counts so far (safe to call from any thread).
CallCounts Counts();

// Fills out with count bytes from the system's random source; false when
// the source cannot be had (out is then unspecified).
bool RandomBytes(unsigned char* out, size_t count);

// Reads the environment variable name of this process as it stands now (on
// Windows through the system, so that a value the process set after the
// library was loaded counts) into out (capacity bytes, terminator
// included).  Returns -1 when the variable is not set, 0 with its value in
// out (possibly empty), or 1 when the value does not fit (out is then left
// empty).
int ReadEnvironmentValue(const char* name, char* out, size_t capacity);
// Sets the environment variable name of this process to value, or removes
// it when value is null; 0, or -1.
int SetEnvironmentValue(const char* name, const char* value);

// Wide (UTF-16) to 8-bit text in the system ANSI code page, as the Windows
// conversion does it without flags: Windows-1252 on Linux, where a
// character outside the code page becomes a look-alike byte when Windows
// has one (U+FF08 fullwidth "(" becomes "(", U+2212 minus becomes "-") and
// "?" otherwise, one byte per UTF-16 unit (a surrogate pair gives two "?").
// Converts the zero-terminated
// wide text with its terminator into out (capacity bytes).  Returns the
// number of bytes written including the terminator, or 0 when out is too
// small (out is then left with an empty text).
int WideToAnsi(const TorvixWideChar* wide, char* out, int capacity);
// Number of bytes (terminator included) that WideToAnsi needs for wide.
int WideToAnsiLength(const TorvixWideChar* wide);
// 8-bit text (with its terminator) to UTF-16; writes at most capacity
// units; returns the number of units written, terminator included.
int AnsiToWide(const char* text, TorvixWideChar* out, int capacity);

// OLE Automation strings.
TorvixBstr AllocWideString(unsigned int length);
void FreeWideString(TorvixBstr text);

// The lock that makes the exports' calls run one after another when
// several threads call at once: a scope holds it from its construction to
// its end.  It is recursive, so an export that calls another export takes
// it again on the same thread.  held() is false only when the system could
// not set the lock up when the library was loaded (Windows XP without
// memory); the scope then holds nothing.  Nothing is thrown.
class ExportLockScope {
 public:
  ExportLockScope();
  ~ExportLockScope();
  ExportLockScope(const ExportLockScope&) = delete;
  ExportLockScope& operator=(const ExportLockScope&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};
// Called by the entry point when the library is being unloaded: the scopes
// after it take no lock (the release at unload runs from the system's
// loader, where waiting for another thread could wait for ever).
void RetireExportLock();

// The local time, broken down.
struct LocalTime {
  int weekday;  // 0 = Sunday
  int month;    // 0 = January
  int day;      // 1 to 31
  int hour;
  int minute;
  int second;
  int year;  // four digits
};
LocalTime CurrentLocalTime();

// Test seam: while recording, the layer notes every file call it makes of
// the system, one letter each, in order: 'O' an open, 'F' a flush to the
// disk, 'R' the rename that puts a file in place, 'C' a close (the first
// 1024 calls).  LastOpenFlags gives the flags of the last open as the
// system got them (Linux: those of open; Windows: the flags and attributes
// of CreateFileW).  PretendLink makes the Windows layer take every file it
// opens for a reparse point (a link), which wine cannot make; FailCloses
// makes every close report a failure (the descriptor is closed all the same).
// PretendLength(real, pretended) makes the length of every open file whose
// length is `real` read as `pretended` (a size no test folder may hold, such
// as a file over 4 GB); PretendLength(-1, -1) ends it.
namespace SystemCallSeam {
void Record(bool on);  // clears the record
const char* Calls();
unsigned long LastOpenFlags();
void PretendLink(bool on);
void FailCloses(bool on);
void PretendLength(long long real, long long pretended);
// For the layer itself.
bool PretendsLink();
bool FailsCloses();
long long SeenLength(long long real);
void Note(char call);
void NoteOpen(unsigned long flags);
}  // namespace SystemCallSeam

}  // namespace torvix::platform

#endif
