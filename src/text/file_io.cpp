#include "text/file_io.h"

#include "platform/platform.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

namespace {
CloseFailureHook closeFailureHook = nullptr;

// Reports the failed close of path to the installed hook.
void ReportCloseFailure(const char* path) {
  if (closeFailureHook != nullptr) closeFailureHook(path);
}

// The UTF-8 byte-order mark that editors put in front of a file's text.
const char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkLength = sizeof kByteOrderMark - 1;

// Returns the number of bytes of text (read bytes of it) that remain after
// a byte-order mark at its start is removed; the bytes behind it move to
// the start and the freed bytes at the end become zeros.
size_t DropByteOrderMark(char* text, size_t read) {
  if (read < kByteOrderMarkLength || CompareN(text, kByteOrderMark, kByteOrderMarkLength) != 0)
    return read;
  size_t rest = read - kByteOrderMarkLength;
  for (size_t i = 0; i < rest; ++i) text[i] = text[i + kByteOrderMarkLength];
  FillMem(text + rest, 0, kByteOrderMarkLength);
  return rest;
}

// Random bytes in the name of a temporary file (two hex digits each), and
// the names tried before its creation counts as failed.  A name is taken
// only when nothing stands under it, so a second try is needed only when
// another writer's file happens to have the same name.
constexpr size_t kTemporaryRandomBytes = 6;
constexpr int kTemporaryNameTries = 4;
// ".", the hex digits and ".tmp".
const char kTemporaryTail[] = ".tmp";
constexpr size_t kTemporaryAddedLength = 1 + 2 * kTemporaryRandomBytes + sizeof kTemporaryTail - 1;

// Set by the test seam: the next flushes fail.
bool failFlush = false;

// Writes finalPath, ".", fresh random hex digits and ".tmp" into name
// (room for them and the terminator); false when no random bytes can be
// had.
bool FormatTemporaryName(char* name, const char* finalPath) {
  unsigned char random[kTemporaryRandomBytes];
  if (!platform::RandomBytes(random, sizeof random)) return false;
  static const char kHex[] = "0123456789abcdef";
  CopyText(name, finalPath);
  char* p = name + TextLength(name);
  *p++ = '.';
  for (unsigned char byte : random) {
    *p++ = kHex[byte >> 4];
    *p++ = kHex[byte & 0x0F];
  }
  *p = '\0';
  AppendText(name, kTemporaryTail);
  return true;
}

// Returns true when c is a hex digit as FormatTemporaryName writes them.
bool IsTemporaryDigit(char c) {
  return IsDigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
}

// Returns the length of the folder part of path, its last separator
// included ("\", "/", or the ":" of a drive); 0 when path names a file of
// the current folder.
size_t FolderPartLength(const char* path) {
  size_t folder = 0;
  for (size_t i = 0; path[i] != '\0'; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') folder = i + 1;
  return folder;
}

// What RemoveIfLeftover needs: the final file's name without its folder,
// and a buffer holding the folder part, into which an entry's name is
// written behind it.
struct LeftoverSearch {
  const char* base;
  size_t baseLength;
  char* candidate;
  size_t folderLength;
};

// Removes the folder entry name when it is a temporary file of the final
// file (its name, ".", the hex digits and ".tmp") that no live writer
// holds.
void RemoveIfLeftover(const char* name, void* context) {
  const LeftoverSearch& search = *static_cast<const LeftoverSearch*>(context);
  if (TextLength(name) != search.baseLength + kTemporaryAddedLength) return;
  if (CompareN(name, search.base, search.baseLength) != 0) return;
  const char* tail = name + search.baseLength;
  if (tail[0] != '.') return;
  for (size_t i = 1; i <= 2 * kTemporaryRandomBytes; ++i)
    if (!IsTemporaryDigit(tail[i])) return;
  if (CompareN(tail + 1 + 2 * kTemporaryRandomBytes, kTemporaryTail, sizeof kTemporaryTail) != 0)
    return;
  CopyText(search.candidate + search.folderLength, name);
  platform::RemoveUnheldFile(search.candidate);
}
}  // namespace

void SetCloseFailureHook(CloseFailureHook hook) { closeFailureHook = hook; }

int OpenFile(const char* path, const char* mode, LinkRule links) {
  if (path == nullptr || mode == nullptr) return -1;
  platform::FileAccess access{};
  access.noLink = links == LinkRule::kRefuse;
  bool plus = mode[0] != '\0' && mode[1] == '+';
  switch (mode[0]) {
    case 'r':
    case 'R':
      access.read = true;
      access.write = plus;
      break;
    case 'w':
    case 'W':
      access.write = true;
      access.read = plus;
      access.create = true;
      access.truncate = true;
      break;
    case 'a':
    case 'A':
      access.write = true;
      access.read = plus;
      access.create = true;
      access.append = true;
      break;
    default:
      return -1;  // unknown mode: the file system is not touched
  }
  return platform::OpenDescriptor(path, access);
}

long long FileLength(int descriptor) { return platform::DescriptorLength(descriptor); }

int ReadBytes(int descriptor, void* buffer, unsigned count) {
  return platform::ReadDescriptor(descriptor, buffer, count);
}

int CloseFile(int descriptor) { return platform::CloseDescriptor(descriptor); }

int WriteText(int descriptor, const char* text) {
  if (text == nullptr) return -1;
  return platform::WriteDescriptor(descriptor, text, static_cast<unsigned>(TextLength(text)));
}

char* ReadWholeFileBytes(StatusCode* status, const char* path, size_t* length) {
  // A caller without a status variable still gets the text; the failure
  // codes then go to a local one.
  StatusCode ignored = STATUS_OK;
  if (status == nullptr) status = &ignored;
  *length = 0;
  // 1. Open; the slot closes the file on every way out.
  FileSlot file;
  if (!file.Open(path, "r")) {
    *status = STATUS_FILE_NOT_FOUND;
    return nullptr;
  }
  // 2. Length; an empty file (or one whose length cannot be had) has no
  //    text, and a file longer than the library holds is refused whole
  //    rather than read in part.
  long long fileLength = FileLength(file.get());
  if (fileLength <= 0 || fileLength > kMaxFileTextLength) {
    *status = STATUS_READ_FAILED;
    return nullptr;
  }
  // 3. A zero-filled buffer of length + 10 bytes.
  size_t capacity = static_cast<size_t>(fileLength) + kFileTextSpare;
  char* text = nullptr;
  if (AllocBuffer(&text, capacity) != STATUS_OK) {
    *status = STATUS_FILE_BUFFER_FAILED;
    return nullptr;
  }
  // 4. One read request.  It asks for one byte less than the capacity, so
  //    that a file that grew after its length was taken still leaves a
  //    terminator; filling that request counts as a failed read (status 1)
  //    and the text read so far is handed out.
  int read = ReadBytes(file.get(), text, static_cast<unsigned>(capacity - 1));
  if (read <= 0) {
    FillMem(text, 0, capacity);
    *status = STATUS_READ_FAILED;
    return text;
  }
  if (static_cast<size_t>(read) >= capacity - 1) *status = STATUS_READ_FAILED;
  *length = static_cast<size_t>(read);
  return text;
}

char* ReadWholeFile(StatusCode* status, const char* path) {
  size_t read = 0;
  char* text = ReadWholeFileBytes(status, path, &read);
  // A UTF-8 byte-order mark at the start is no part of the text: it would
  // hide a section header or marker on the first line.  A file of nothing
  // but the mark is an empty file.  A mark anywhere else stays.
  if (read > 0 && DropByteOrderMark(text, read) == 0) {
    FreeBuffer(&text);
    if (status != nullptr) *status = STATUS_READ_FAILED;
    return nullptr;
  }
  return text;
}

bool FileSlot::Open(const char* path, const char* mode) {
  Close();
  Take(OpenFile(path, mode), path);
  return IsOpen();
}

void FileSlot::Take(int descriptor, const char* path) {
  Close();
  descriptor_ = descriptor;
  path_ = path;
}

int FileSlot::Close() {
  if (descriptor_ == -1) return 0;
  int closed = CloseFile(descriptor_);
  descriptor_ = -1;
  if (closed != 0 && path_ != nullptr) ReportCloseFailure(path_);
  return closed;
}

StatusCode TemporaryFile::Create(const char* finalPath) {
  Discard();
  if (finalPath == nullptr || finalPath[0] == '\0') return STATUS_WRITE_FAILED;
  const size_t length = TextLength(finalPath);
  if (path_.Alloc(length + kTemporaryAddedLength + 1) != STATUS_OK) return STATUS_NO_MEMORY;
  // 1. The leftovers of earlier writers.  Their names are as long as this
  //    writer's, so each is formed in the name buffer behind the folder
  //    part; the folder itself is listed from a copy.
  BufferSlot folder;
  if (folder.Alloc(length + 1) != STATUS_OK) {
    FreeBuffer(path_.slot());
    return STATUS_NO_MEMORY;
  }
  LeftoverSearch search{finalPath + FolderPartLength(finalPath), 0, path_.get(),
                        FolderPartLength(finalPath)};
  search.baseLength = TextLength(search.base);
  CopyTextN(folder.get(), finalPath, search.folderLength);
  CopyTextN(path_.get(), finalPath, search.folderLength);
  if (search.baseLength > 0) platform::ListFolder(folder.get(), RemoveIfLeftover, &search);

  // 2. Created new, write only; never a file or link that stands there.
  platform::FileAccess access{};
  access.write = true;
  access.create = true;
  access.exclusive = true;
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    if (!FormatTemporaryName(path_.get(), finalPath)) break;
    int descriptor = platform::OpenDescriptor(path_.get(), access);
    if (descriptor == -1) continue;
    file_.Take(descriptor, path_.get());
    // 3. It takes over the permissions of the file it is to replace; a
    //    file the caller may not write is not replaced at all.
    if (platform::AdoptPermissions(descriptor, finalPath) != 0) {
      Discard();
      return STATUS_WRITE_FAILED;
    }
    return STATUS_OK;
  }
  FreeBuffer(path_.slot());
  return STATUS_WRITE_FAILED;
}

StatusCode TemporaryFile::Commit(const char* finalPath) {
  if (!file_.IsOpen()) return STATUS_WRITE_FAILED;
  // 1. On the disk before it takes the final name: a power cut after the
  //    move must not leave an empty or partial file under that name.
  bool flushed = !failFlush && platform::FlushDescriptor(file_.get()) == 0;
  // 2. Moved in one step while it is still open and held, then closed; a
  //    failure before the move removes it.
  if (!flushed || platform::ReplaceFile(file_.get(), path_.get(), finalPath) != 0) {
    Discard();
    return STATUS_WRITE_FAILED;
  }
  FreeBuffer(path_.slot());
  // The file is in place; a close that fails now cannot undo that.
  return file_.Close() == 0 ? STATUS_OK : STATUS_WRITE_FAILED;
}

bool TemporaryFile::Discard() {
  if (path_.get() == nullptr) return true;
  file_.Close();
  bool removed = platform::RemoveFile(path_.get()) == 0;
  FreeBuffer(path_.slot());
  return removed;
}

namespace FlushFailureSeam {
void Set(bool fail) { failFlush = fail; }
}  // namespace FlushFailureSeam

StatusCode ReadWholeFileInto(BufferSlot* text, const char* path) {
  StatusCode status = STATUS_OK;
  *text->slot() = ReadWholeFile(&status, path);
  if (text->get() != nullptr) return STATUS_OK;
  return status == STATUS_FILE_BUFFER_FAILED ? STATUS_NO_MEMORY : status;
}

int FileExists(const char* path, LinkRule links) {
  if (path == nullptr || path[0] == '\0') return -1;
  FileSlot file;
  file.Take(OpenFile(path, "r", links), path);
  if (!file.IsOpen()) return -1;
  int descriptor = file.get();
  file.Close();
  return descriptor;
}

}  // namespace torvix
