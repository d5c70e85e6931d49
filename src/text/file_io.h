// File access by mode text, whole-file reading and the file-exists test.
#ifndef TORVIX_TEXT_FILE_IO_H
#define TORVIX_TEXT_FILE_IO_H

#include <cstddef>

#include "text/memory.h"
#include "text/status_codes.h"

namespace torvix {

// Number of zero bytes that follow every file text read by ReadWholeFile.
constexpr size_t kFileTextSpare = kTextSpare;
// Longest file that ReadWholeFile reads, in bytes, on every system: its
// text, the spare bytes and one read request must fit the sizes the
// library uses (32 bits, signed).  A longer file is refused whole.
constexpr long long kMaxFileTextLength = 0x7fffffffLL - static_cast<long long>(kFileTextSpare);

// Whether an open follows a symbolic link at the path itself.  A file the
// library writes into without creating it (the trace file) is opened only
// when no link stands there (on Windows: no reparse point).
enum class LinkRule { kFollow, kRefuse };

// Called with the path of a file whose close failed.  The trace installs
// its entry here when it starts; until then a failed close is not reported.
using CloseFailureHook = void (*)(const char* path);
// Installs hook (null: none) for every later failed close.
void SetCloseFailureHook(CloseFailureHook hook);

// Opens path by mode text: only the first two characters count ("r", "w",
// "a" in either case; "+" as second character adds the other access).
// Returns a descriptor or -1; an unknown mode touches nothing.  With
// LinkRule::kRefuse a link at path fails like a missing file.
int OpenFile(const char* path, const char* mode, LinkRule links = LinkRule::kFollow);
// The whole length of the open file in bytes, or -1.
long long FileLength(int descriptor);
int ReadBytes(int descriptor, void* buffer, unsigned count);
int CloseFile(int descriptor);
// Writes the text's bytes without its terminator; bytes written, or -1.
int WriteText(int descriptor, const char* text);

// Returns the whole file followed by ten zero bytes, or null.  Sets *status
// only on failure: -1 cannot open, 1 empty, longer than kMaxFileTextLength
// or nothing read (then a text may still come back, empty), 1111 no memory
// for the text.  A UTF-8 byte-order
// mark (EF BB BF) at the file's start is left out of the text; a file of
// nothing but the mark counts as empty.
char* ReadWholeFile(StatusCode* status, const char* path);
// ReadWholeFile without the byte-order mark's removal: the file's bytes as
// they stand, zero bytes included, with *length the number of bytes read
// (0 whenever no text comes back, or an empty one).
char* ReadWholeFileBytes(StatusCode* status, const char* path, size_t* length);
// Reads path whole into the empty slot text, as ReadWholeFile does.  0 when
// the slot holds a text (empty after a failed read); otherwise the slot
// stays empty and the status says why: STATUS_NO_MEMORY when memory for the
// text was missing (ReadWholeFile's 1111), -1 cannot open, 1 empty.
StatusCode ReadWholeFileInto(BufferSlot* text, const char* path);

// -1 when path is null or empty or the file cannot be opened for reading
// (with LinkRule::kRefuse also when a link stands at path); otherwise a
// non-negative value.
int FileExists(const char* path, LinkRule links = LinkRule::kFollow);

// Owns an open file: the descriptor is closed when the slot is emptied or
// goes out of scope, so every early return releases the file.  A failed
// close is traced with the path the slot was opened with.
class FileSlot {
 public:
  FileSlot() = default;
  ~FileSlot() { Close(); }
  FileSlot(const FileSlot&) = delete;
  FileSlot& operator=(const FileSlot&) = delete;

  // OpenFile on this empty slot; true when the file opened.  path must
  // outlive the slot (it names the file in the trace of a failed close).
  bool Open(const char* path, const char* mode);
  // Takes an open descriptor of the file path.
  void Take(int descriptor, const char* path);
  int get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ != -1; }
  // Closes the file now; 0, or -1 when closing failed.  An empty slot
  // gives 0.
  int Close();

 private:
  int descriptor_ = -1;
  const char* path_ = nullptr;
};

// A new file beside a file it is to replace, written whole before it takes
// the other's place.  Its name is the final path followed by "." , a
// random part and ".tmp", and it is created exclusively: a file or link
// that already stands under such a name is never opened, and two writers
// of the same final file never share one.  The file is held while it is
// open, so that no other writer takes it for a leftover.  Until Commit has
// put it in place, the owner closes and removes it on every way out.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { Discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // First removes the leftovers of writers of finalPath that ended without
  // removing their file (killed ones): files under such names that no live
  // writer holds.  Then creates the new, empty file for finalPath, with the
  // permissions (and on Linux the group) of the file it is to replace: 0;
  // 837 without memory for its name; STATUS_WRITE_FAILED when no new file
  // can be created there or the caller may not write finalPath.
  StatusCode Create(const char* finalPath);
  int descriptor() const { return file_.get(); }
  const char* path() const { return path_.get(); }
  // Writes what the system holds of the file to the disk, puts it in place
  // of finalPath and closes it: 0, or STATUS_WRITE_FAILED (the file is then
  // removed and finalPath stays as it was).
  StatusCode Commit(const char* finalPath);
  // Closes and removes the file unless it was put in place; false when it
  // stands there still (it could not be removed).
  bool Discard();

 private:
  FileSlot file_;
  BufferSlot path_;
};

// Test seam: makes the flush of a temporary file fail on purpose.
namespace FlushFailureSeam {
void Set(bool fail);
}  // namespace FlushFailureSeam

}  // namespace torvix

#endif
