// The value list of a cycle call: closing parenthesis, separators and the
// last value, with strings and nested parentheses; and the compaction of
// the value text.
#include "text/value_list.h"

#include <gtest/gtest.h>

#include <string>

namespace torvix {
namespace {

TEST(ValueList, CloseSeparatorsAndLastValue) {
  struct Row {
    const char* name;
    const char* values;
    int close;       // offset of the closing parenthesis, -1 for none
    int separators;  // before the close (or the end)
    int second;      // offset of the second separator, -1 for none
    bool lastPresent;
  };
  const Row rows[] = {
      {"plain values", "1,2,3)X", 5, 2, 3, true},
      {"empty list", ")", 0, 0, -1, false},
      {"empty text", "", -1, 0, -1, false},
      {"empty last value", "1,)", 2, 1, -1, false},
      {"no close", "1,2", -1, 1, -1, true},
      {"nested parentheses", "SIN(30),ATAN2(1,2),3)", 20, 2, 18, true},
      {"nested list without its own close", "SIN(30", -1, 0, -1, true},
      {"comma, ) and ( in a string", "\"A,)(\",1)", 8, 1, -1, true},
      {"unterminated string runs to the end", "\"A,1),2", -1, 0, -1, true},
      {"a later ) after the close is not looked at", "1),2)", 1, 0, -1, true},
      {"separators after the close are not counted", "1,2)3,4,5", 3, 1, -1, true},
      {"a value in parentheses", "(2),3)", 5, 1, -1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const char* close = FindValueListClose(row.values);
    EXPECT_EQ(close == nullptr ? -1 : close - row.values, row.close);
    EXPECT_EQ(CountValueSeparators(row.values), row.separators);
    const char* second = FindValueSeparator(row.values, 2);
    EXPECT_EQ(second == nullptr ? -1 : second - row.values, row.second);
    EXPECT_EQ(LastValuePresent(row.values), row.lastPresent);
  }
  EXPECT_EQ(FindValueSeparator("1,2", 0), nullptr);
}

TEST(ValueList, CompactionKeepsStringsWhole) {
  struct Row {
    const char* name;
    const char* text;
    const char* compact;
  };
  const Row rows[] = {
      {"blanks go, comment goes", " 1 , 2 ) ;x", "1,2)"},
      {"a string keeps blanks, tabs and ;", "\"A B\",\"C;\tD\" ;x", "\"A B\",\"C;\tD\""},
      {"a line end ends the text, also in a string", "\"A\nB\"", "\"A"},
      {"CR ends the text", "1,2\r3", "1,2"},
      {"blanks after a closed string go", "\"A\" \"B C\" D", "\"A\"\"B C\"D"},
      {"only blanks", "   ", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string buffer(row.text);
    // In place: the copy never overtakes its reading.
    EXPECT_EQ(std::string(CompactValueText(&buffer[0], buffer.c_str())), row.compact);
  }
}

// The cut-or-fill of a call's values to a template's fields, shared by the
// call line built from a template line and the call merged into a stored
// block; the two count a template's commas differently behind its ")".
TEST(ValueList, FitToTemplateFields) {
  struct Row {
    const char* name;
    const char* values;
    const char* fields;
    int fieldCommas;
    FieldCommas rule;
    int kept;          // offset of keptEnd in values
    const char* fill;  // the fill's text, null for none
  };
  const FieldCommas line = FieldCommas::kBeforeClose;
  const Row rows[] = {
      {"surplus cut before the first value too many", "1,SIN(2,3),4,5)", "P1,P2)", 1, line, 10,
       nullptr},
      {"as many: kept to the close", "1,2)M3", "P1,P2)", 1, line, 3, nullptr},
      {"fewer, last value present: from its field's comma", "1)", "P1,P2,P3)", 2, line, 1,
       ",P2,P3)"},
      {"fewer, last value empty: that field is filled", "1,)", "P1,P2,P3)", 2, line, 2, "P2,P3)"},
      {"empty list: every field", "", "P1,P2)", 1, line, 0, "P1,P2)"},
      {"a template line's commas behind its ) do not count", "1,2", "P1)X,Y", 2, line, 3, ",Y"},
      {"a stored call's do", "1,2", "P1)X,Y", 2, FieldCommas::kAll, 3, "Y"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ValueFit fit = FitValueList(row.values, CountValueSeparators(row.values), row.fields,
                                row.fieldCommas, row.rule);
    EXPECT_EQ(fit.keptEnd - row.values, row.kept);
    EXPECT_EQ(std::string(fit.fill == nullptr ? "(none)" : fit.fill),
              std::string(row.fill == nullptr ? "(none)" : row.fill));
  }
}

}  // namespace
}  // namespace torvix
