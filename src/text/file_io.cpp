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
}  // namespace

void SetCloseFailureHook(CloseFailureHook hook) { closeFailureHook = hook; }

int OpenFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return -1;
  platform::FileAccess access{};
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

long FileLength(int descriptor) { return platform::DescriptorLength(descriptor); }

int ReadBytes(int descriptor, void* buffer, unsigned count) {
  return platform::ReadDescriptor(descriptor, buffer, count);
}

int CloseFile(int descriptor) { return platform::CloseDescriptor(descriptor); }

int WriteText(int descriptor, const char* text) {
  if (text == nullptr) return -1;
  return platform::WriteDescriptor(descriptor, text, static_cast<unsigned>(TextLength(text)));
}

char* ReadWholeFile(StatusCode* status, const char* path) {
  // A caller without a status variable still gets the text; the failure
  // codes then go to a local one.
  StatusCode ignored = STATUS_OK;
  if (status == nullptr) status = &ignored;
  // 1. Open.
  int descriptor = OpenFile(path, "r");
  if (descriptor == -1) {
    *status = STATUS_FILE_NOT_FOUND;
    return nullptr;
  }
  // 2. Length; an empty file (or one whose length cannot be had) has no
  //    text.
  long length = FileLength(descriptor);
  if (length <= 0) {
    if (CloseFile(descriptor) != 0) ReportCloseFailure(path);
    *status = STATUS_READ_FAILED;
    return nullptr;
  }
  // 3. A zero-filled buffer of length + 10 bytes.
  size_t capacity = static_cast<size_t>(length) + kFileTextSpare;
  char* text = nullptr;
  if (AllocBuffer(&text, capacity) != STATUS_OK) {
    *status = STATUS_FILE_BUFFER_FAILED;
    if (CloseFile(descriptor) != 0) ReportCloseFailure(path);
    return nullptr;
  }
  // 4. One read request.  It asks for one byte less than the capacity, so
  //    that a file that grew after its length was taken still leaves a
  //    terminator; filling that request counts as a failed read (status 1)
  //    and the text read so far is handed out.
  int read = ReadBytes(descriptor, text, static_cast<unsigned>(capacity - 1));
  if (read <= 0) {
    FillMem(text, 0, capacity);
    *status = STATUS_READ_FAILED;
  } else if (static_cast<size_t>(read) >= capacity - 1) {
    *status = STATUS_READ_FAILED;
  }
  // 5. Close.
  if (CloseFile(descriptor) != 0) ReportCloseFailure(path);

  // 6. A UTF-8 byte-order mark at the start is no part of the text: it
  //    would hide a section header or marker on the first line.  A file of
  //    nothing but the mark is an empty file.  A mark anywhere else stays.
  if (read > 0 && DropByteOrderMark(text, static_cast<size_t>(read)) == 0) {
    FreeBuffer(&text);
    *status = STATUS_READ_FAILED;
    return nullptr;
  }
  return text;
}

int FileExists(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  int descriptor = OpenFile(path, "r");
  if (descriptor == -1) return -1;
  if (CloseFile(descriptor) != 0) ReportCloseFailure(path);
  return descriptor;
}

}  // namespace torvix
