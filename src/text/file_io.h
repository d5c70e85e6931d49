// File access by mode text, whole-file reading and the file-exists test.
#ifndef TORVIX_TEXT_FILE_IO_H
#define TORVIX_TEXT_FILE_IO_H

#include "text/status_codes.h"

namespace torvix {

// Number of zero bytes that follow every file text read by ReadWholeFile.
constexpr unsigned kFileTextSpare = 10;

// Called with the path of a file whose close failed.  The trace installs
// its entry here when it starts; until then a failed close is not reported.
using CloseFailureHook = void (*)(const char* path);
// Installs hook (null: none) for every later failed close.
void SetCloseFailureHook(CloseFailureHook hook);

// Opens path by mode text: only the first two characters count ("r", "w",
// "a" in either case; "+" as second character adds the other access).
// Returns a descriptor or -1; an unknown mode touches nothing.
int OpenFile(const char* path, const char* mode);
long FileLength(int descriptor);
int ReadBytes(int descriptor, void* buffer, unsigned count);
int CloseFile(int descriptor);
// Writes the text's bytes without its terminator; bytes written, or -1.
int WriteText(int descriptor, const char* text);

// Returns the whole file followed by ten zero bytes, or null.  Sets *status
// only on failure: -1 cannot open, 1 empty or nothing read (then a text may
// still come back, empty), 1111 no memory for the text.  A UTF-8 byte-order
// mark (EF BB BF) at the file's start is left out of the text; a file of
// nothing but the mark counts as empty.
char* ReadWholeFile(StatusCode* status, const char* path);

// -1 when path is null or empty or the file cannot be opened for reading;
// otherwise a non-negative value.
int FileExists(const char* path);

}  // namespace torvix

#endif
