// The platform layer as the rest of the library relies on it, in both
// builds: untranslated file access by access flags, replacing and removing
// files, the ANSI code page (1252 in the Linux build and in the wine
// environment of the tests), OLE Automation strings and the local time.
#include "platform/platform.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace torvix::platform {
namespace {

// The code page 1252 tables of the Linux layer, made from the system's
// conversion.
#include "platform/windows_1252_table.inc"

using torvix::testing::TempDir;

constexpr FileAccess kRead{true, false, false, false, false, false, false};
constexpr FileAccess kCreate{false, true, true, true, false, false, false};
constexpr FileAccess kAppend{false, true, true, false, true, false, false};

// Returns the bytes of the file at path read through the layer ("<none>"
// when it cannot be opened).
std::string ReadThroughLayer(const std::string& path) {
  int descriptor = OpenDescriptor(path.c_str(), kRead);
  if (descriptor < 0) return "<none>";
  std::string bytes;
  char chunk[7];  // small, so that a file takes several reads
  int n = 0;
  while ((n = ReadDescriptor(descriptor, chunk, sizeof chunk)) > 0) bytes.append(chunk, n);
  CloseDescriptor(descriptor);
  return bytes;
}

// Writes bytes to path through the layer with the given access; true when
// every byte was written and the file closed.
bool WriteThroughLayer(const std::string& path, const std::string& bytes, FileAccess access) {
  int descriptor = OpenDescriptor(path.c_str(), access);
  if (descriptor < 0) return false;
  int written = WriteDescriptor(descriptor, bytes.data(), static_cast<unsigned>(bytes.size()));
  return CloseDescriptor(descriptor) == 0 && written == static_cast<int>(bytes.size());
}

TEST(PlatformFiles, BytesPassUntranslated) {
  TempDir dir;
  std::string path = dir.path() + "/bytes.bin";
  // Line ends of every kind, a zero byte and the byte that ends a text-mode
  // file early on Windows (0x1A) must all come back unchanged.
  const std::string bytes(
      "A\r\nB\nC\rD\n\r\x1A"
      "E\0F\xFF",
      14);
  ASSERT_TRUE(WriteThroughLayer(path, bytes, kCreate));
  EXPECT_EQ(dir.Read("bytes.bin"), bytes);
  EXPECT_EQ(ReadThroughLayer(path), bytes);

  int descriptor = OpenDescriptor(path.c_str(), kRead);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(DescriptorLength(descriptor), 14);
  char buffer[32];
  EXPECT_EQ(ReadDescriptor(descriptor, buffer, sizeof buffer), 14);
  EXPECT_EQ(ReadDescriptor(descriptor, buffer, sizeof buffer), 0);  // at the end
  EXPECT_EQ(CloseDescriptor(descriptor), 0);
}

TEST(PlatformFiles, CreateTruncateAndAppend) {
  TempDir dir;
  std::string path = dir.path() + "/log.txt";
  ASSERT_TRUE(WriteThroughLayer(path, "abc", kAppend));  // append creates
  ASSERT_TRUE(WriteThroughLayer(path, "de", kAppend));
  EXPECT_EQ(ReadThroughLayer(path), "abcde");
  ASSERT_TRUE(WriteThroughLayer(path, "x", kCreate));  // truncates
  EXPECT_EQ(ReadThroughLayer(path), "x");
}

TEST(PlatformFiles, BackslashSeparatesFolders) {
  TempDir dir;
  dir.Write("sub/f.ini", "[S]\n");
  EXPECT_EQ(ReadThroughLayer(dir.path() + "\\sub\\f.ini"), "[S]\n");
}

TEST(PlatformFiles, OpeningWhatIsNoReadableFileFails) {
  TempDir dir;
  dir.MakeDir("folder");
  struct Row {
    const char* path;  // relative to the folder; null stands for a null path
    const char* why;
  };
  const Row rows[] = {
      {"missing.ini", "a missing file"},
      {"folder", "a folder holds no file text"},
      {"nofolder/x.ini", "a missing folder"},
      {"NUL", "a device name (Windows) or a missing file"},
  };
  for (const Row& row : rows) {
    std::string path = dir.path() + "/" + row.path;
    EXPECT_EQ(OpenDescriptor(path.c_str(), kRead), -1) << row.why;
  }
  EXPECT_EQ(OpenDescriptor(nullptr, kRead), -1) << "a null path";
  EXPECT_EQ(OpenDescriptor("", kRead), -1) << "an empty path";
  EXPECT_EQ(OpenDescriptor("", kCreate), -1) << "an empty path is never created";
}

TEST(PlatformFiles, ReplaceAndRemove) {
  constexpr FileAccess kNew{false, true, true, false, false, true, false};
  TempDir dir;
  std::string target = dir.path() + "/ref.dat";
  std::string fresh = dir.path() + "/ref.dat.tmp";
  dir.Write("ref.dat", "old");
  // The new file goes in place while it is open; writes after the move
  // still reach it.
  int descriptor = OpenDescriptor(fresh.c_str(), kNew);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(WriteDescriptor(descriptor, "ne", 2), 2);
  EXPECT_EQ(ReplaceFile(descriptor, fresh.c_str(), target.c_str()), 0);
  EXPECT_EQ(WriteDescriptor(descriptor, "w", 1), 1);
  EXPECT_EQ(CloseDescriptor(descriptor), 0);
  EXPECT_EQ(dir.Read("ref.dat"), "new");
  EXPECT_FALSE(dir.Exists("ref.dat.tmp"));

  // A folder is never replaced; the file stays where it was.
  dir.MakeDir("folder");
  descriptor = OpenDescriptor(fresh.c_str(), kNew);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(ReplaceFile(descriptor, fresh.c_str(), (dir.path() + "/folder").c_str()), -1);
  EXPECT_EQ(ReplaceFile(descriptor, fresh.c_str(), ""), -1);
  EXPECT_EQ(CloseDescriptor(descriptor), 0);
  EXPECT_TRUE(dir.Exists("ref.dat.tmp"));
  EXPECT_EQ(ReplaceFile(-1, fresh.c_str(), target.c_str()), -1);
  EXPECT_EQ(dir.Read("ref.dat"), "new");

  EXPECT_EQ(RemoveFile(target.c_str()), 0);
  EXPECT_FALSE(dir.Exists("ref.dat"));
  EXPECT_EQ(RemoveFile(target.c_str()), -1);
  EXPECT_EQ(RemoveFile(""), -1);
}

// One table for both builds: the DLL's conversion is the system's, the
// Linux layer's must give the same bytes.
// The searches of long texts give what plain loops give, from every start
// within a word, for texts around the word size: the length up to the
// terminator, and the first byte searched for within the count (a byte
// above 0x7F, which a signed comparison would miss, wherever it stands, or
// only just past the count).
TEST(PlatformText, LengthAndByteSearchAtEveryStart) {
  const char wanted = static_cast<char>(0xE9);
  std::vector<char> buffer(64);
  long wrong = 0;
  std::string first;
  for (size_t start = 0; start < 8; ++start) {
    for (size_t length = 0; length <= 40; ++length) {
      char* text = buffer.data() + start;
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 5);
      text[length] = '\0';
      if (platform::TextLength(text) != length) {
        ++wrong;
        if (first.empty()) first = "length " + std::to_string(length);
      }
      // The byte at each place in turn, and once at none (just past the
      // count instead).
      for (size_t at = 0; at <= length; ++at) {
        text[at] = wanted;
        const char* expected = at < length ? text + at : nullptr;
        if (platform::FindByte(text, wanted, length) != expected) {
          ++wrong;
          if (first.empty())
            first = "start " + std::to_string(start) + " length " + std::to_string(length) +
                    " at " + std::to_string(at);
        }
        text[at] = at < length ? static_cast<char>('a' + at % 5) : '\0';
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first: " << first;
}

TEST(PlatformCodePage, WideToAnsi) {
  struct Row {
    std::u16string wide;
    std::string ansi;
    const char* why;
  };
  const Row rows[] = {
      {u"N10 CYC12(1,2)", "N10 CYC12(1,2)", "ASCII stays as it is"},
      {u"\u00E4\u00DF\u00FF\u00A0", "\xE4\xDF\xFF\xA0", "Latin-1 letters keep their value"},
      {u"\u20AC\u2026\u0178\u201C", "\x80\x85\x9F\x93", "1252 characters in 0x80-0x9F"},
      {u"\u0081\u008D\u009D", "\x81\x8D\x9D", "controls on the bytes 1252 leaves free"},
      {u"\uFF08\uFF09\uFF1B", "();", "fullwidth ( ) ; become their ASCII look-alikes"},
      {u"\u2212\u037E", "-;", "minus sign and Greek question mark become - and ;"},
      {u"\u0100\u0107\u0141", "AcL", "letters with marks outside 1252 lose the mark"},
      {u"\u4E2D\u0416", "??", "a character without a look-alike becomes ?"},
      {u"\U0001F600", "??", "a surrogate pair becomes one ? per unit"},
      {std::u16string(1, u'\xD800') + u"x", "?x", "a lone surrogate becomes ?"},
      {u"", "", "the empty text"},
  };
  for (const Row& row : rows) {
    std::u16string wide = row.wide;
    const auto* units = reinterpret_cast<const TorvixWideChar*>(wide.c_str());
    char out[64];
    std::memset(out, 'Z', sizeof out);
    int expected = static_cast<int>(row.ansi.size()) + 1;
    EXPECT_EQ(WideToAnsiLength(units), expected) << row.why;
    EXPECT_EQ(WideToAnsi(units, out, sizeof out), expected) << row.why;
    EXPECT_EQ(std::string(out), row.ansi) << row.why;
  }
}

// Every UTF-16 unit, converted in one text, gives the byte of the table
// that the Linux layer is built from: in the DLL build this compares the
// table with the system's conversion (a table that no longer fits it is
// found here), in the Linux build the layer's lookup with the table.
TEST(PlatformCodePage, EveryUnitGivesTheTablesByte) {
  std::string expected;
  size_t next = 0;
  const size_t entries = sizeof kBestFit1252 / sizeof kBestFit1252[0];
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    char byte = unit < 0x80 ? static_cast<char>(unit) : '?';
    if (next < entries && kBestFit1252[next].unit == unit)
      byte = static_cast<char>(kBestFit1252[next++].byte);
    expected += byte;
  }
  EXPECT_EQ(next, entries) << "the table is not in the order of the units";
  std::vector<TorvixWideChar> units;
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit)
    units.push_back(static_cast<TorvixWideChar>(unit));
  units.push_back(0);
  std::vector<char> out(units.size());
  ASSERT_EQ(WideToAnsi(units.data(), out.data(), static_cast<int>(out.size())),
            static_cast<int>(out.size()));
  std::string got(out.data(), out.size() - 1);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(got[i]), static_cast<unsigned char>(expected[i]))
        << "unit " << std::hex << i + 1;

  for (int byte = 1; byte < 256; ++byte) {
    const char text[2] = {static_cast<char>(byte), 0};
    TorvixWideChar wide[2] = {};
    EXPECT_EQ(AnsiToWide(text, wide, 2), 2);
    EXPECT_EQ(wide[0], kWideOf1252Byte[byte]) << "byte " << std::hex << byte;
  }
}

TEST(PlatformCodePage, WideToAnsiNeverWritesPastTheBuffer) {
  const std::u16string wide = u"abcd";
  const auto* units = reinterpret_cast<const TorvixWideChar*>(wide.c_str());
  char out[8];
  std::memset(out, 'Z', sizeof out);
  EXPECT_EQ(WideToAnsi(units, out, 4), 0);  // needs 5 bytes with the terminator
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[4], 'Z');
  EXPECT_EQ(WideToAnsi(units, out, 5), 5);  // an exact fit
  EXPECT_STREQ(out, "abcd");
}

TEST(PlatformCodePage, AnsiToWide) {
  TorvixWideChar out[8] = {};
  EXPECT_EQ(AnsiToWide("\x80\xE4x", out, 8), 4);
  EXPECT_EQ(out[0], 0x20AC);
  EXPECT_EQ(out[1], 0x00E4);
  EXPECT_EQ(out[2], 'x');
  EXPECT_EQ(out[3], 0);
}

TEST(PlatformStrings, WideStringsHaveTheAutomationLayout) {
  TorvixBstr text = AllocWideString(3);
  ASSERT_NE(text, nullptr);
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
  EXPECT_EQ(bytes, 6u);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(text[i], 0) << "unit " << i;
  FreeWideString(text);
  FreeWideString(nullptr);  // does nothing
}

TEST(PlatformTime, LocalTimeFieldsAreInRange) {
  LocalTime now = CurrentLocalTime();
  EXPECT_GE(now.weekday, 0);
  EXPECT_LE(now.weekday, 6);
  EXPECT_GE(now.month, 0);
  EXPECT_LE(now.month, 11);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.minute, 59);
  EXPECT_LE(now.second, 60);
  EXPECT_GE(now.year, 2020);
}

}  // namespace
}  // namespace torvix::platform
