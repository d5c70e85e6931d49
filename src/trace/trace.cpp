// The German trace log.  It is written only while the file
// clip.clp\ums_err.com below the data root (or the file that the calling
// process names in TORVIX_TRACE_FILE) already exists as a regular file
// reached without a link; the library never creates it.  Every write reads the setting and the data
// root again, tests the file, opens it, writes and closes it, so no handle outlives one entry.
// Nothing here reports a failure: a trace that cannot be written is simply missing.
#include "trace/trace.h"

#include <cstdio>

#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

int TraceEnabled = 0;

namespace {

// Capacities of the trace buffers, terminator included.
constexpr size_t kBannerCapacity = 256;
constexpr size_t kTraceLineCapacity = 512;
constexpr size_t kBlockLineCapacity = 512;
// Spare bytes of the joined text of TraceEntry.
constexpr size_t kJoinSpare = kTextSpare;
// Room for a decimal int with sign and terminator.
constexpr size_t kDecimalCapacity = 16;
// A trace write and one nested entry that its own file access writes (a
// failed close); anything nested deeper is dropped so that a close that
// keeps failing cannot recurse without end.
constexpr int kMaxTraceNesting = 2;

// Written in place of an absent text.
const char kAbsentText[] = "(null)";

const char kBannerRule[] = "\n----------------------------------------------------";
const char kBannerTitle[] = "\n      TRACE TORVIX.DLL: Ver. 1.1   28.04.2004\n";
const char kBannerCreated[] = "         ERSTELLT: ";
const char kBannerClose[] = "----------------------------------------------------\n";
static_assert(sizeof(kBannerRule) == 1 + 52 + 1, "newline and 52 hyphens");
static_assert(sizeof(kBannerClose) == 52 + 1 + 1, "52 hyphens and newline");

const char kRecordOpen[] = "\n-------------------------------------------------------->";
const char kRecordInput[] = "\nINPUT: ====> ";
const char kRecordFailed[] = "Umsezen Fehlgeschlagen ERROR ====> ";
const char kRecordClosedFailed[] = "\n<--------------------------------------------------------";
const char kRecordSource[] = "\nUmsetz-Daten aus Datei ===> ";
const char kRecordEntry[] = "\niEntry = ";
const char kRecordClosed[] = "<--------------------------------------------------------";
static_assert(sizeof(kRecordOpen) == 1 + 56 + 1 + 1, "newline, 56 hyphens, >");
static_assert(sizeof(kRecordClosedFailed) == 1 + 1 + 56 + 1, "newline, <, 56 hyphens");
static_assert(sizeof(kRecordClosed) == 1 + 56 + 1, "<, 56 hyphens");

const char kNoMemoryEntry[] = "Kein Speicher !!!";

const char* const kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TraceClockSeam::Clock traceClock = platform::CurrentLocalTime;
// The data root's source that StartTrace was given (none before).
DataRootReader dataRootReader = nullptr;
// Number of trace writes in progress.  A trace write reads the data root
// and tests the trace file; a failed close there writes a trace entry of
// its own, which is allowed one level deep and dropped beyond that.
int TraceNesting = 0;

// Returns the new length of the text in buffer (capacity bytes, holding
// length bytes) after appending source; source is cut so that reserve more
// bytes and the terminator still fit.
size_t AppendCut(char* buffer, size_t length, size_t capacity, const char* source, size_t reserve) {
  size_t room = capacity - 1 - length;
  room = room > reserve ? room - reserve : 0;
  size_t n = 0;
  while (source[n] != '\0' && n < room) {
    buffer[length + n] = source[n];
    ++n;
  }
  buffer[length + n] = '\0';
  return length + n;
}

// Returns buffer holding head, text (or "(null)" when absent) and tail.
// Cut: a text too long for the buffer loses its end, so that head and tail
// are always written whole.
const char* FormatLine(char* buffer, size_t capacity, const char* head, const char* text,
                       const char* tail) {
  size_t reserve = TextLength(tail);
  size_t length = AppendCut(buffer, 0, capacity, head, reserve);
  length = AppendCut(buffer, length, capacity, text != nullptr ? text : kAbsentText, reserve);
  AppendCut(buffer, length, capacity, tail, 0);
  return buffer;
}

// Returns out holding value in decimal.
const char* DecimalText(int value, char* out) {
  std::snprintf(out, kDecimalCapacity, "%d", value);
  return out;
}

// Returns the position after value written as exactly width digits; a
// value outside 0 to 10^width - 1 (a broken clock) is held at the nearest
// end, so that no field widens the text.
char* PutDigits(char* p, int value, int width) {
  int limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  if (value < 0) value = 0;
  if (value >= limit) value = limit - 1;
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return p + width;
}

// Returns the position after the three-letter name at index of names
// ("???" when a broken clock gives an index out of range).
char* PutName(char* p, const char* const* names, int count, int index) {
  const char* name = index >= 0 && index < count ? names[index] : "???";
  for (int i = 0; i < 3; ++i) *p++ = name[i];
  return p;
}

// Counts one trace write in progress while it lives.
class NestingGuard {
 public:
  NestingGuard() { ++TraceNesting; }
  ~NestingGuard() { --TraceNesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  // True while the nesting stays within kMaxTraceNesting.
  bool Allowed() const { return TraceNesting <= kMaxTraceNesting; }
};

// Writes the trace entry of a failed close.
void TraceCloseFailure(const char* path) {
  if (TraceEnabled) TraceEntry(path, "Datei kann nicht geschlossen werden", "\n");
}

// Returns a descriptor of the trace file opened with mode, or -1 when the
// trace is switched off, the data root cannot be read, the path does not fit, the file does not
// exist (a link there counts as none) or it cannot be opened.
int OpenTraceFile(const char* mode) {
  if (dataRootReader == nullptr) return -1;
  BufferSlot path;
  BufferSlot dataRoot;
  if (path.Alloc(kTracePathCapacity) != STATUS_OK) return -1;
  // The calling process may name a file of its own for the trace, or switch
  // it off with an empty value; it is read at every write, so a change
  // counts from the next entry on.  Unset, the trace file lies below the
  // data root.
  const int chosen =
      platform::ReadEnvironmentValue(TORVIX_TRACE_FILE_VARIABLE, path.get(), kTracePathCapacity);
  if (chosen == 1) return -1;  // a path that does not fit names no file
  if (chosen == 0) {
    if (path.get()[0] == '\0') return -1;
    if (FileExists(path.get(), LinkRule::kRefuse) == -1) return -1;
    return OpenFile(path.get(), mode, LinkRule::kRefuse);
  }
  if (dataRoot.Alloc(kTraceDataRootCapacity) != STATUS_OK) return -1;
  if (dataRootReader(dataRoot.get()) != STATUS_OK) return -1;
  if (!BuildTracePath(dataRoot.get(), path.get())) return -1;
  // A link at the trace path is no trace file: following it would empty
  // and fill whatever file it points to.
  if (FileExists(path.get(), LinkRule::kRefuse) == -1) return -1;
  return OpenFile(path.get(), mode, LinkRule::kRefuse);
}

}  // namespace

namespace TraceNestingSeam {
void Set(int depth) { TraceNesting = depth; }
}  // namespace TraceNestingSeam

namespace TraceClockSeam {
void Set(Clock clock) { traceClock = clock != nullptr ? clock : platform::CurrentLocalTime; }
void Reset() { traceClock = platform::CurrentLocalTime; }
}  // namespace TraceClockSeam

void FormatCreationTime(const platform::LocalTime& time, char* out) {
  char* p = out;
  p = PutName(p, kWeekdayNames, 7, time.weekday);
  *p++ = ' ';
  p = PutName(p, kMonthNames, 12, time.month);
  *p++ = ' ';
  p = PutDigits(p, time.day, 2);
  *p++ = ' ';
  p = PutDigits(p, time.hour, 2);
  *p++ = ':';
  p = PutDigits(p, time.minute, 2);
  *p++ = ':';
  p = PutDigits(p, time.second, 2);
  *p++ = ' ';
  p = PutDigits(p, time.year, 4);
  *p = '\0';
}

int StartTrace(DataRootReader readDataRoot) {
  // 1. The trace is off until the file has been truncated; it hears of
  //    failed closes from now on, and finds its file through readDataRoot.
  TraceEnabled = 0;
  dataRootReader = readDataRoot;
  SetCloseFailureHook(TraceCloseFailure);
  // 2. Data root, path, existence test, open for writing from empty.
  int descriptor = OpenTraceFile("w");
  if (descriptor == -1) return TraceEnabled;
  // 3. The banner; without its buffer the file stays truncated and
  //    empty, and the trace is still on.
  BufferSlot banner;
  if (banner.Alloc(kBannerCapacity) == STATUS_OK) {
    char created[kCreationTimeCapacity];
    FormatCreationTime(traceClock(), created);
    WriteText(descriptor, FormatLine(banner.get(), kBannerCapacity, "", kBannerRule, ""));
    WriteText(descriptor, FormatLine(banner.get(), kBannerCapacity, "", kBannerTitle, ""));
    WriteText(descriptor, FormatLine(banner.get(), kBannerCapacity, kBannerCreated, created, "\n"));
    WriteText(descriptor, FormatLine(banner.get(), kBannerCapacity, "", kBannerClose, ""));
  }
  // 4. The trace is on; the file is closed after every write.
  TraceEnabled = 1;
  CloseFile(descriptor);
  return TraceEnabled;
}

void TraceLine(const char* text) {
  NestingGuard guard;
  if (!guard.Allowed()) return;
  BufferSlot line;
  if (line.Alloc(kTraceLineCapacity) != STATUS_OK) return;
  int descriptor = OpenTraceFile("a");
  if (descriptor == -1) return;
  // Cut: a text of more than 510 characters loses its end; the line feed is
  // always written.
  WriteText(descriptor, FormatLine(line.get(), kTraceLineCapacity, "", text, "\n"));
  CloseFile(descriptor);
}

void TraceEntry(const char* first, const char* second, const char* third) {
  // 1. Lengths; an absent text counts as empty.
  const char* const texts[3] = {first, second, third};
  size_t total = kJoinSpare;
  for (const char* text : texts) {
    size_t length = text != nullptr ? TextLength(text) : 0;
    // A sum that would overflow cannot be allocated either.
    if (length > static_cast<size_t>(-1) - total) {
      TraceLine(kNoMemoryEntry);
      return;
    }
    total += length;
  }
  // 2. The joined text, exactly the three lengths plus the spare bytes.
  BufferSlot joined;
  if (joined.Alloc(total) != STATUS_OK) {
    TraceLine(kNoMemoryEntry);
    return;
  }
  // 3. Join in argument order and write one entry.
  for (const char* text : texts) {
    if (text != nullptr && text[0] != '\0') AppendText(joined.get(), text);
  }
  TraceLine(joined.get());
}

void TraceConversion(StatusCode status, const char* line, const char* fileName, const int* iEntry,
                     char* const* result) {
  NestingGuard guard;
  if (!guard.Allowed()) return;
  // 1. Buffer and trace file, as for one entry.
  BufferSlot buffer;
  if (buffer.Alloc(kTraceLineCapacity) != STATUS_OK) return;
  int descriptor = OpenTraceFile("a");
  if (descriptor == -1) return;
  char number[kDecimalCapacity];

  // 2. The record.  Cut: an input line of more than 496 characters loses
  //    its end (the buffer holds the fixed texts around it as well).
  WriteText(descriptor, FormatLine(buffer.get(), kTraceLineCapacity, "", kRecordOpen, ""));
  WriteText(descriptor, FormatLine(buffer.get(), kTraceLineCapacity, kRecordInput, line, "\n"));
  if (status != STATUS_OK) {
    WriteText(descriptor, FormatLine(buffer.get(), kTraceLineCapacity, kRecordFailed,
                                     DecimalText(status, number), ""));
    WriteText(descriptor,
              FormatLine(buffer.get(), kTraceLineCapacity, "", kRecordClosedFailed, ""));
  } else {
    WriteText(descriptor,
              FormatLine(buffer.get(), kTraceLineCapacity, kRecordSource, fileName, "\n"));
    WriteText(descriptor,
              FormatLine(buffer.get(), kTraceLineCapacity, kRecordEntry,
                         iEntry != nullptr ? DecimalText(*iEntry, number) : nullptr, "\n"));
    if (result != nullptr && *result != nullptr) {
      // Every block line, then its line feed as a write of its own.  Cut:
      // the reader keeps 511 characters of a longer line.
      const char* cursor = *result;
      while (ReadLine(buffer.get(), kBlockLineCapacity, &cursor) != nullptr) {
        WriteText(descriptor, buffer.get());
        WriteText(descriptor, "\n");
      }
    }
    WriteText(descriptor, FormatLine(buffer.get(), kTraceLineCapacity, "", kRecordClosed, ""));
  }
  // 3. Close; the record ends without a line feed.
  CloseFile(descriptor);
}

}  // namespace torvix
