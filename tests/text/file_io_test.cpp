/*
 * Checks the file layer against real files in temporary folders: opening by mode string, reading a
 * whole file into one zero-padded block, probing for a file and writing text. The mode table
 * drives one open, read, write and close per row and then compares what is left on disk. The
 * whole-file tests preset the status, call the reader and check three things together: the
 * returned text, the bytes behind it and whether the status was touched. They also run on the
 * library fixture, which resets the allocation seam around each test.
 */
#include "text/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "text/line_reader.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::TempDir;

// Preset into a status before a call, so that a test can tell a status that was left alone from
// one that was written.
constexpr StatusCode kUntouched = 4711;

struct ModeCase {
  const char* mode;
  bool existsBefore;  // the file holds "old" before the open
  bool opens;
  int readResult;       // ReadBytes of up to 8 bytes right after the open
  const char* content;  // after writing "x" (null: the file does not exist)
};

// The read comes before the write, which explains the contents. With "r+" the read of "old"
// returns 3 and leaves the position at the end, so "x" lands behind it and gives "oldx". With "w+"
// the file is emptied first, so the read returns 0 at the end of the file, while a write-only mode
// returns -1. A refused mode leaves an existing file as "old" and creates none where there was
// none.
const ModeCase kModeCases[] = {
    {"r", true, true, 3, "old"},      {"r", false, false, 0, nullptr},
    {"R", true, true, 3, "old"},      {"r+", true, true, 3, "oldx"},
    {"r+", false, false, 0, nullptr}, {"w", true, true, -1, "x"},
    {"w", false, true, -1, "x"},      {"W", true, true, -1, "x"},
    {"w+", true, true, 0, "x"},       {"w+", false, true, 0, "x"},
    {"wb+", true, true, -1, "x"},  // only the second character counts: write only
    {"wb+", false, true, -1, "x"},    {"a", true, true, -1, "oldx"},
    {"a", false, true, -1, "x"},      {"A+", true, true, 3, "oldx"},
    {"a+", false, true, 0, "x"},      {"x", true, false, 0, "old"},
    {"x", false, false, 0, nullptr},  {"", true, false, 0, "old"},
    {"+", false, false, 0, nullptr},  {"b", false, false, 0, nullptr},
};

TEST(OpenFile, ModesByFirstTwoCharacters) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(std::string("mode \"") + c.mode + "\" exists " + (c.existsBefore ? "1" : "0"));
    TempDir dir;
    std::string path = dir.path() + "/f.txt";
    if (c.existsBefore) dir.Write("f.txt", "old");
    int descriptor = OpenFile(path.c_str(), c.mode);
    if (!c.opens) {
      EXPECT_EQ(descriptor, -1);
    } else {
      ASSERT_GE(descriptor, 0);
      char buffer[8];
      // The buffer is larger than the three bytes of "old", so a read that works takes the whole
      // content and stops at the end of the file.
      int read = ReadBytes(descriptor, buffer, sizeof buffer);
      EXPECT_EQ(read, c.readResult);
      if (read > 0) {
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(read)), "old");
      }
      int written = WriteText(descriptor, "x");
      // Each row that opens has at least one character in its mode, so mode[1] is at worst the
      // terminator. "r" and "R" must refuse the write with -1, whereas "r+" accepts one byte.
      bool readOnly = (c.mode[0] == 'r' || c.mode[0] == 'R') && c.mode[1] != '+';
      EXPECT_EQ(written, readOnly ? -1 : 1);
      EXPECT_EQ(CloseFile(descriptor), 0);
    }
    // This also runs for the refused opens: a null content demands that the failed call did not
    // create the file on the way.
    EXPECT_EQ(dir.Exists("f.txt"), c.content != nullptr);
    if (c.content != nullptr) {
      EXPECT_EQ(dir.Read("f.txt"), c.content);
    }
  }
}

TEST(OpenFile, CreatedFileIsReadableAndWritable) {
  TempDir dir;
  int descriptor = OpenFile((dir.path() + "/new.txt").c_str(), "w");
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(CloseFile(descriptor), 0);
  namespace fs = std::filesystem;
  fs::perms perms = fs::status(fs::path(dir.path()) / "new.txt").permissions();
  EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none);
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
}

TEST(OpenFile, BackslashesSeparateFolders) {
  TempDir dir;
  dir.Write("sub/f.txt", "abc");
  // On systems where a backslash is an ordinary name character, this path reaches the file only if
  // the open turns backslashes into folder separators.
  int descriptor = OpenFile((dir.path() + "\\sub\\f.txt").c_str(), "r");
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(FileLength(descriptor), 3);
  EXPECT_EQ(CloseFile(descriptor), 0);
}

TEST(OpenFile, MissingArgumentsAndFolders) {
  TempDir dir;
  EXPECT_EQ(OpenFile(nullptr, "r"), -1);
  EXPECT_EQ(OpenFile("", "r"), -1);
  // A null mode has to be rejected before the file system is touched, which the next line confirms
  // by finding no file.
  EXPECT_EQ(OpenFile((dir.path() + "/f").c_str(), nullptr), -1);
  EXPECT_FALSE(dir.Exists("f"));
  EXPECT_EQ(OpenFile(dir.path().c_str(), "r"), -1) << "a folder holds no file text";
}

class ReadWholeFileTest : public testing::LibraryTest {
 protected:
  // Reads the file name in dir; the text's bytes with the spare zeros are
  // returned through bytes (length + 10 bytes) when a text comes back.
  char* Read(const std::string& name, StatusCode* status, size_t length, std::string* bytes) {
    char* text = ReadWholeFile(status, (dir_.path() + "/" + name).c_str());
    // The length is given explicitly so that the copy runs past zero bytes in the text. It must
    // not exceed the length of the file, or the copy would read beyond the spare zeros. The caller
    // still owns the returned block and releases it with FreeMem.
    if (text != nullptr) *bytes = std::string(text, length + kFileTextSpare);
    return text;
  }
  TempDir dir_;
};

TEST_F(ReadWholeFileTest, MissingAndEmptyFiles) {
  std::string bytes;
  StatusCode status = kUntouched;
  EXPECT_EQ(Read("missing.txt", &status, 0, &bytes), nullptr);
  EXPECT_EQ(status, STATUS_FILE_NOT_FOUND);
  dir_.Write("empty.txt", "");
  status = kUntouched;
  EXPECT_EQ(Read("empty.txt", &status, 0, &bytes), nullptr);
  EXPECT_EQ(status, STATUS_READ_FAILED);
  status = kUntouched;
  EXPECT_EQ(ReadWholeFile(&status, dir_.path().c_str()), nullptr);
  EXPECT_EQ(status, STATUS_FILE_NOT_FOUND) << "a folder cannot be opened as a file";
  EXPECT_EQ(ReadWholeFile(&status, nullptr), nullptr);
  EXPECT_EQ(ReadWholeFile(nullptr, (dir_.path() + "/missing.txt").c_str()), nullptr);
}

TEST_F(ReadWholeFileTest, TextIsFollowedByTenZerosAndStatusStays) {
  const std::string contents[] = {
      std::string("abc"), std::string("a\0b", 3),      // a NUL inside the file
      std::string("[S]\r\nk=1\r\n\r\n"),               // CR LF line ends
      std::string("\xE4\xF6\xFC\xDF\x80\xFF\n\xA0x"),  // bytes above 0x7F
  };
  for (const std::string& content : contents) {
    dir_.Write("f.txt", content);
    std::string bytes;
    StatusCode status = kUntouched;
    char* text = Read("f.txt", &status, content.size(), &bytes);
    ASSERT_NE(text, nullptr);
    // Success does not write the status, so callers must set it themselves beforehand and judge
    // success by the returned pointer.
    EXPECT_EQ(status, kUntouched);
    // For "abc" 13 bytes are compared, the 3 of the text and 10 zeros. The row with a zero byte in
    // the middle shows that the length comes from the file and not from the first terminator.
    EXPECT_EQ(bytes, content + std::string(kFileTextSpare, '\0'));
    FreeMem(text);
  }
}

// A UTF-8 byte-order mark at the start is left out; anywhere else it is
// ordinary text.  A file of nothing but the mark reads like an empty file.
TEST_F(ReadWholeFileTest, ByteOrderMarkAtTheStartIsSkipped) {
  struct Row {
    const char* name;
    std::string content;
    bool hasText;
    std::string text;  // the text's bytes when hasText
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Row rows[] = {
      {"mark before a section", bom + "[S]\r\nk=1\r\n", true, "[S]\r\nk=1\r\n"},
      {"mark before one byte", bom + "x", true, "x"},
      {"mark before a NUL", bom + std::string("\0a", 2), true, std::string("\0a", 2)},
      {"only the first of two marks", bom + bom + "x", true, bom + "x"},
      {"mark after the first byte stays", "a" + bom, true, "a" + bom},
      {"mark on a later line stays", "a\n" + bom + "b", true, "a\n" + bom + "b"},
      {"half a mark stays", "\xEF\xBB", true, "\xEF\xBB"},
      {"mark alone is an empty file", bom, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dir_.Write("f.txt", row.content);
    std::string bytes;
    StatusCode status = kUntouched;
    // The spare zeros of the file's full length follow the text.
    char* text = Read("f.txt", &status, row.content.size(), &bytes);
    if (!row.hasText) {
      EXPECT_EQ(text, nullptr);
      EXPECT_EQ(status, STATUS_READ_FAILED);
      continue;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(status, kUntouched);
    // The block keeps the size for the full file even when the mark is dropped. For the mark and
    // "x" the file has 4 bytes, so 14 are compared: "x" and then 4 + 10 - 1 = 13 zeros.
    EXPECT_EQ(bytes,
              row.text + std::string(row.content.size() + kFileTextSpare - row.text.size(), '\0'));
    FreeMem(text);
  }
}

TEST_F(ReadWholeFileTest, FileTextWalksLineByLine) {
  dir_.Write("crlf.ini", "; head\r\n[Sect]\r\n  k = \xE4\xFC  \r\n\r\nlast");
  StatusCode status = kUntouched;
  std::string bytes;
  char* text = Read("crlf.ini", &status, 0, &bytes);
  ASSERT_NE(text, nullptr);
  std::vector<std::string> lines;
  char line[64];
  // The reader advances its own cursor, so text keeps the start of the block, which FreeMem needs.
  const char* cursor = text;
  while (ReadLine(line, sizeof line, &cursor) != nullptr) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"; head", "[Sect]", "  k = \xE4\xFC  ", "", "last"}));
  FreeMem(text);
}

TEST_F(ReadWholeFileTest, NoMemoryForTheText) {
  dir_.Write("f.txt", "abc");
  // Comparing with a count taken beforehand shows a leaked block even if other code already holds
  // some.
  long baseline = AllocationFailureSeam::LiveBlocks();
  AllocationFailureSeam::FailAt(1);
  StatusCode status = kUntouched;
  EXPECT_EQ(ReadWholeFile(&status, (dir_.path() + "/f.txt").c_str()), nullptr);
  AllocationFailureSeam::Reset();
  EXPECT_EQ(status, STATUS_FILE_BUFFER_FAILED);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline);
}

TEST(FileExists, OnlyReadableFiles) {
  TempDir dir;
  dir.Write("f.txt", "x");
  dir.Write("empty.txt", "");
  EXPECT_EQ(FileExists(nullptr), -1);
  EXPECT_EQ(FileExists(""), -1);
  EXPECT_EQ(FileExists((dir.path() + "/missing.txt").c_str()), -1);
  EXPECT_EQ(FileExists(dir.path().c_str()), -1);
  EXPECT_GE(FileExists((dir.path() + "/f.txt").c_str()), 0);
  // An empty file counts as existing here, although ReadWholeFile reports it as a failed read.
  EXPECT_GE(FileExists((dir.path() + "/empty.txt").c_str()), 0);
}

TEST(WriteText, WritesBytesWithoutTerminator) {
  TempDir dir;
  int descriptor = OpenFile((dir.path() + "/out.txt").c_str(), "w");
  ASSERT_GE(descriptor, 0);
  // The return value counts the bytes written without the terminator, so an empty text gives 0,
  // distinct from the -1 for a null text.
  EXPECT_EQ(WriteText(descriptor, "a\nb"), 3);
  EXPECT_EQ(WriteText(descriptor, ""), 0);
  EXPECT_EQ(WriteText(descriptor, nullptr), -1);
  EXPECT_EQ(CloseFile(descriptor), 0);
  EXPECT_EQ(dir.Read("out.txt"), "a\nb") << "a line feed stays one byte";
}

}  // namespace
}  // namespace torvix
