// Fuzz target: the two line readers over any text.  The first input byte
// chooses the destination capacity (1 to 64, or the library's 256 and 512);
// the rest is the text.  Each text is walked to its end with ReadLine and
// with ReadCompactLine, and ReadCompactLine also compacts the text in place
// (destination at the start of the text, cursor further on), as the line
// analysis does with its work text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "text/line_reader.h"

using torvix::fuzz::HeldText;
using torvix::fuzz::Require;

namespace {
// Returns the destination capacity that the selector byte stands for.
size_t CapacityOf(uint8_t selector) {
  if (selector == 0xFE) return 256;
  if (selector == 0xFF) return 512;
  return 1 + selector % 64;
}

// Walks the whole text with reader; every line must fit the capacity and
// the cursor must move forward until the reader reports the end.
template <typename Reader>
void Walk(Reader reader, const std::vector<char>& held, size_t capacity) {
  std::vector<char> line(capacity + 16, '\x55');
  const char* cursor = held.data();
  const char* end = held.data() + held.size();
  for (;;) {
    const char* before = cursor;
    char* got = reader(line.data(), capacity, &cursor);
    Require(cursor >= before && cursor < end, "a line reader moved the cursor out of the text");
    if (got == nullptr) break;
    Require(std::memchr(line.data(), '\0', capacity) != nullptr,
            "a line reader left its line unterminated within the capacity");
    Require(line[capacity] == '\x55', "a line reader wrote beyond the capacity");
    // ReadCompactLine stops on a ";" without consuming it; only one call is
    // ever made on such a cursor, so the walk ends there.
    if (cursor == before) break;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t capacity = CapacityOf(data[0]);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<char> held = HeldText(text);

  Walk(torvix::ReadLine, held, capacity);
  Walk(torvix::ReadCompactLine, held, capacity);

  // In-place compaction: the cursor starts at some byte of the text and the
  // destination is the start of that same text.
  size_t length = std::strlen(held.data());
  if (length > 0) {
    size_t start = data[0] % (length + 1);
    std::vector<char> work = held;
    const char* cursor = work.data() + start;
    size_t room = work.size() - 10;
    torvix::ReadCompactLine(work.data(), room < capacity ? room : capacity, &cursor);
    Require(cursor >= work.data() + start && cursor <= work.data() + length,
            "in-place compaction moved the cursor out of the text");
  }
  return 0;
}
