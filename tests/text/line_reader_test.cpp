/*
 * Checks the two readers that take one line at a time from a text in memory and move the caller's
 * cursor past what they used. One keeps the line as it is; the other drops whitespace and stops
 * before a comment. Both are driven by tables whose rows give the text, the buffer capacity and
 * the expected result, and both tables put filler behind the buffer to catch an overrun. The end
 * of the text is reported by null, so an empty line remains a valid result.
 */
#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace torvix {
namespace {

struct LineCase {
  const char* name;  // what the row proves
  std::string text;
  size_t capacity;
  std::vector<std::string> lines;
};

// Prints the row by its name in test failures.
void PrintTo(const LineCase& row, std::ostream* out) { *out << row.name; }

// The capacity includes the terminator: with 4, "abcdef" is cut to "abc" and the rest of that line
// is skipped, so the next line is "xy". A CR and an LF in either order form one line end, but two
// equal characters form two. "\n\r\n" is therefore the pair LF CR followed by a lone LF, which
// makes two empty lines.
const LineCase kLineCases[] = {
    {"MixedLineEnds", "ab\r\ncd\n\nef", 64, {"ab", "cd", "", "ef"}},
    {"LfCrIsOneLineEnd", "ab\n\r", 64, {"ab"}},
    {"TwoCrAreTwoLineEnds", "\r\r", 64, {"", ""}},
    {"TwoLfAreTwoLineEnds", "\n\n", 64, {"", ""}},
    {"CrLfCrLf", "\r\n\r\n", 64, {"", ""}},
    {"LfCrThenLf", "\n\r\n", 64, {"", ""}},
    {"EmptyText", "", 64, {}},
    {"LongLineCutRestSkipped", "abcdef\nxy", 4, {"abc", "xy"}},
    {"LineFillingCapacity", "abc\nd", 4, {"abc", "d"}},
    {"LastLineWithoutLineEnd", "abcd", 4, {"abc"}},
    {"KeepsWhitespaceAndSemicolon", " a\tb; c \n", 64, {" a\tb; c "}},
    {"KeepsHighBytes", "\xE4\xFC\xDF\r\n\xA0", 64, {"\xE4\xFC\xDF", "\xA0"}},
    {"CapacityOneGivesEmptyLines", "abc\nde\n", 1, {"", ""}},
};

class ReadLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineTable, YieldsLinesThenNone) {
  const LineCase& c = GetParam();
  const char* cursor = c.text.c_str();
  // Eight filler bytes follow the usable part, and the first of them, at index capacity, must
  // still be '#' after each call.
  std::vector<char> line(c.capacity + 8, '#');
  std::vector<std::string> seen;
  while (ReadLine(line.data(), c.capacity, &cursor) != nullptr) {
    seen.emplace_back(line.data());
    ASSERT_EQ(line[c.capacity], '#') << "wrote past the capacity";
    // Stops the test if the cursor no longer advances; the longest row expects four lines.
    ASSERT_LE(seen.size(), 10u);
  }
  EXPECT_EQ(seen, c.lines);
  EXPECT_EQ(cursor, c.text.c_str() + c.text.size()) << "cursor rests on the terminator";
  EXPECT_EQ(ReadLine(line.data(), c.capacity, &cursor), nullptr) << "stays at the end";
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLineTable, ::testing::ValuesIn(kLineCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ReadLine, MissingArgumentsGiveNull) {
  char line[8];
  const char* cursor = "ab";
  const char* none = nullptr;
  EXPECT_EQ(ReadLine(nullptr, 8, &cursor), nullptr);
  EXPECT_EQ(ReadLine(line, 8, nullptr), nullptr);
  EXPECT_EQ(ReadLine(line, 8, &none), nullptr);
  EXPECT_EQ(ReadLine(line, 0, &cursor), nullptr);
  EXPECT_EQ(ReadCompactLine(nullptr, 8, &cursor), nullptr);
  EXPECT_EQ(ReadCompactLine(line, 8, nullptr), nullptr);
  EXPECT_EQ(ReadCompactLine(line, 8, &none), nullptr);
  EXPECT_EQ(ReadCompactLine(line, 0, &cursor), nullptr);
}

struct CompactCase {
  const char* name;  // what the row proves
  std::string text;
  size_t capacity;
  const char* result;  // null when none
  size_t cursorAfter;  // offset of the cursor afterwards
};

// Prints the row by its name in test failures.
void PrintTo(const CompactCase& row, std::ostream* out) { *out << row.name; }

// The cursor offset shows why the reader stopped. For "a1;b2" with capacity 4 there is still room
// when the semicolon comes, so the cursor rests on it at 2. With capacity 3 the buffer is full
// after "a1", the rest of the line is skipped together with the comment, and the cursor ends at 5.
// A comment at the very start gives an empty text and leaves the cursor where it was.
const CompactCase kCompactCases[] = {
    {"DropsBlanksStopsBeforeComment", " a b ; c\nd", 64, "ab", 5},
    {"BlanksOnlyGiveNone", "   ", 64, nullptr, 3},
    {"BlankLineGivesEmptyText", "  \nx", 64, "", 3},
    {"CommentStopsBeforeFull", "a1;b2", 4, "a1", 2},
    {"FullBufferPassesComment", "a1;b2", 3, "a1", 5},
    {"CommentAtStart", "; x", 64, "", 0},
    {"AllWhitespaceKinds", "\tA\v=\f1\r", 64, "A=1", 7},
    {"CrLfConsumed", "a b\r\nc", 64, "ab", 5},
    {"CutAtCapacityRestOfLineSkipped", "abcdef\nx", 4, "abc", 7},
    {"HighBytesKept", " \xE4 \xA0 ", 64, "\xE4\xA0", 5},
};

class ReadCompactLineTable : public ::testing::TestWithParam<CompactCase> {};

TEST_P(ReadCompactLineTable, CompactsOneLine) {
  const CompactCase& c = GetParam();
  const char* cursor = c.text.c_str();
  std::vector<char> line(c.capacity + 8, '#');
  const char* result = ReadCompactLine(line.data(), c.capacity, &cursor);
  if (c.result == nullptr) {
    EXPECT_EQ(result, nullptr);
  } else {
    ASSERT_EQ(result, line.data());
    EXPECT_STREQ(result, c.result);
  }
  EXPECT_EQ(static_cast<size_t>(cursor - c.text.c_str()), c.cursorAfter);
  EXPECT_EQ(line[c.capacity], '#') << "wrote past the capacity";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadCompactLineTable, ::testing::ValuesIn(kCompactCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Source and destination may be the same buffer, because dropping characters never lets the write
// position overtake the read position.
TEST(ReadCompactLine, CompactsInPlace) {
  char text[] = "  N10  CYC12 ( 1 , 2 ) ; comment";
  const char* cursor = text;
  ASSERT_EQ(ReadCompactLine(text, sizeof text, &cursor), text);
  EXPECT_STREQ(text, "N10CYC12(1,2)");
}

}  // namespace
}  // namespace torvix
