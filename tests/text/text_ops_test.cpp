/*
 * Checks the byte-wise text helpers: trimming and collapsing in place, searching, comparing,
 * copying and converting decimal numbers. Inputs with bytes above 0x7F recur throughout, because
 * these helpers treat such bytes as plain data with no case and no blank meaning, and compare them
 * as unsigned values. Several tests compare returned pointers and not just contents, since callers
 * can chain calls or compute offsets from them.
 */
#include "text/text_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>

namespace torvix {
namespace {

TEST(IsWhitespace, ExactlySixBytes) {
  int count = 0;
  for (int c = 0; c < 256; ++c)
    if (IsWhitespace(static_cast<unsigned char>(c))) ++count;
  EXPECT_EQ(count, 6);
  for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    EXPECT_TRUE(IsWhitespace(c)) << int(c);
  // Some locales class these two bytes as space, so the result must not depend on the locale.
  EXPECT_FALSE(IsWhitespace(0xA0));
  EXPECT_FALSE(IsWhitespace(0x85));
}

enum class Trim { kLeading, kTrailing, kBoth, kCollapse };

struct TrimCase {
  const char* name;  // what the row proves
  Trim operation;
  const char* input;
  const char* expected;
};

// Prints the row by its name in test failures.
void PrintTo(const TrimCase& row, std::ostream* out) { *out << row.name; }

// The literal with "\xA0" is split before the "b" because a hex escape takes in all hex digits
// that follow it, and "b" is one.
const TrimCase kTrimCases[] = {
    {"LeadingOfBlanksOnly", Trim::kLeading, "   ", ""},
    {"TrailingOfBlanksOnly", Trim::kTrailing, "   ", ""},
    {"BothOfEmpty", Trim::kBoth, "", ""},
    {"LeadingAllSixKinds", Trim::kLeading, " \t\n\v\f\rab c ", "ab c "},
    {"TrailingAllSixKinds", Trim::kTrailing, " ab c \t\n\v\f\r", " ab c"},
    {"BothKeepsInnerRun", Trim::kBoth, "\t a  b \r\n", "a  b"},
    {"HighByteIsNotTrimmed", Trim::kBoth, "\xA0 x \xA0", "\xA0 x \xA0"},
    {"CollapseMixedRuns", Trim::kCollapse, "  A \t\tB  ", "A B"},
    {"CollapseKeepsHighByteInWord", Trim::kCollapse,
     "a\xA0"
     "b   c",
     "a\xA0"
     "b c"},
    {"CollapseLineEnds", Trim::kCollapse, "a\r\n\r\nb\vc", "a b c"},
    {"CollapseBlanksOnly", Trim::kCollapse, " \t ", ""},
    {"CollapseEmpty", Trim::kCollapse, "", ""},
    {"CollapseSingleWord", Trim::kCollapse, "word", "word"},
};

class TrimTable : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, InPlace) {
  const TrimCase& c = GetParam();
  // The helpers change the text in place, so each input is copied out of its literal into a
  // writable buffer. Its 64 bytes must hold the longest row, as strcpy does not check.
  char buffer[64];
  std::strcpy(buffer, c.input);
  char* out = nullptr;
  switch (c.operation) {
    case Trim::kLeading:
      out = TrimLeading(buffer);
      break;
    case Trim::kTrailing:
      out = TrimTrailing(buffer);
      break;
    case Trim::kBoth:
      out = TrimBoth(buffer);
      break;
    case Trim::kCollapse:
      out = CollapseBlanks(buffer);
      break;
  }
  // Even after leading blanks are removed the text starts at the buffer itself: the remainder is
  // moved to the front, and no advanced pointer is returned.
  EXPECT_EQ(out, buffer);
  EXPECT_STREQ(buffer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTable, ::testing::ValuesIn(kTrimCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(FindLastChar, LastOccurrenceOrNull) {
  const char* words = "ab cd ef";
  // The blanks are at offsets 2 and 5, so the later one must win.
  EXPECT_EQ(FindLastChar(words, ' '), words + 5);
  EXPECT_EQ(FindLastChar("", ' '), nullptr);
  const char* first = "xab";
  EXPECT_EQ(FindLastChar(first, 'x'), first) << "the first byte is examined too";
  EXPECT_EQ(FindLastChar("abc", 'z'), nullptr);
  const char* single = ")";
  EXPECT_EQ(FindLastChar(single, ')'), single);
}

TEST(FindChar, FindsTerminatorForZero) {
  const char* text = "a=b";
  EXPECT_EQ(FindChar(text, '='), text + 1);
  EXPECT_EQ(FindChar(text, '\0'), text + 3);
  EXPECT_EQ(FindChar(text, ';'), nullptr);
}

TEST(FindText, FirstOccurrence) {
  const char* ini = "INI_1=a.ini";
  // An empty search text yields the end of the text, whereas strstr would return its start.
  EXPECT_EQ(FindText(ini, ""), ini + std::strlen(ini));
  EXPECT_EQ(FindText(ini, "INI_"), ini);
  const char* overlap = "aaab";
  // The try at offset 0 matches "aa" and then fails on the third "a". The next try has to begin at
  // offset 1, not behind the matched part, or the occurrence there would be missed.
  EXPECT_EQ(FindText(overlap, "aab"), overlap + 1) << "search resumes after a partial match";
  EXPECT_EQ(FindText("abc", "abcd"), nullptr);
  const char* tail = "xyz";
  EXPECT_EQ(FindText(tail, "z"), tail + 2);
  EXPECT_EQ(FindText("abc", "B"), nullptr) << "case matters";
}

TEST(UpperCase, OnlyAsciiLetters) {
  // The characters ` { @ and [ are the direct neighbours of the two letter ranges, so a range
  // check that is off by one would change the result.
  char text[] =
      "\xE4"
      "ab`{az@[AZ";
  EXPECT_EQ(UpperCase(text), text);
  EXPECT_STREQ(text,
               "\xE4"
               "AB`{AZ@[AZ");
}

struct CompareCase {
  const char* name;  // what the row proves
  const char* a;
  const char* b;
  int sign;  // -1, 0 or 1
};

// Returns -1, 0 or 1 as value is negative, zero or positive.
int Sign(int value) { return (value > 0) - (value < 0); }

// The rows with "[" and "_" fix the direction of folding, because both characters lie between "Z"
// and "a". Folded to lower case, "a" is 0x61 and above "[" at 0x5B, which gives -1; folding to
// upper case would compare with 0x41 and give 1.
const CompareCase kNoCaseCases[] = {
    {"SameWordOtherCase", "MCALL", "mcall", 0},
    {"HighBytesHaveNoCase", "\xC4", "\xE4", -1},
    {"HighByteAboveAscii", "a", "\xE4", -1},
    {"LongerIsGreater", "abc", "ab", 1},
    {"FoldsToLowerCase", "[", "a", -1},
    {"FoldsToLowerCaseUnderscore", "_", "A", -1},
    {"EmptyTexts", "", "", 0},
};

TEST(CompareNoCase, Table) {
  for (const CompareCase& c : kNoCaseCases)
    EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign) << c.name;
}

TEST(CompareN, UnsignedAndBounded) {
  EXPECT_GT(CompareN("\x80", "a", 1), 0) << "bytes compare unsigned";
  EXPECT_EQ(CompareN("abX", "abY", 2), 0);
  EXPECT_LT(CompareN("abX", "abY", 3), 0);
  // The bytes after the terminator differ, but they lie beyond the end of both texts and must not
  // count although n is 4.
  EXPECT_EQ(CompareN("ab\0x", "ab\0y", 4), 0) << "stops at the terminator";
  EXPECT_EQ(CompareN("a", "b", 0), 0);
}

TEST(CopyTextN, PadsShortSourceAndLeavesLongUnterminated) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  CopyTextN(buffer, "abcdef", 3);
  EXPECT_EQ(std::string(buffer, 8), "abc#####") << "exactly n bytes, no terminator";
  // The filler makes visible how far the copy writes: 2 characters and 3 zeros for n = 5, with the
  // last three bytes untouched.
  std::memset(buffer, '#', sizeof buffer);
  CopyTextN(buffer, "ab", 5);
  EXPECT_EQ(std::string(buffer, 8), std::string("ab\0\0\0###", 8));
}

TEST(AppendText, AppendsWithTerminator) {
  char buffer[16] = "..";
  // AppendText returns its destination, which is what allows the nested call. The result takes 14
  // of the 16 bytes, terminator included.
  AppendText(AppendText(buffer, "\\oem\\"), "dh.ini");
  EXPECT_STREQ(buffer, "..\\oem\\dh.ini");
}

struct DecimalCase {
  const char* text;
  int value;
};

// Leading whitespace and one sign are accepted, conversion stops at the first other character, and
// a text without digits gives 0. Where long has 64 bits, 2147483648 still fits into it, so the
// limit of int has to be applied separately to obtain INT_MAX.
TEST(DecimalValue, StandardConversionSaturating) {
  const DecimalCase cases[] = {
      {"42", 42},
      {"  -7x", -7},
      {"+3", 3},
      {"\t12", 12},
      {"1 2", 1},
      {"abc", 0},
      {"", 0},
      {"--1", 0},
      {"- 1", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const DecimalCase& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace torvix
