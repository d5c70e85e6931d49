// The tool reads a panel configuration on the library's own rules: the
// cycle name it gives a line is the library's, and the lines it names for a
// section or key are those whose text the library's INI reader takes.
#include <gtest/gtest.h>

#include <string>

#include "blockgen/def_count.h"
#include "interface/convert_driver.h"
#include "panel/mask_scan.h"
#include "panel/panel_config.h"
#include "panel/rules.h"

namespace torvix::tool {
namespace {

// One input line with the cycle name both readers must give for it; why is printed when a check on
// the row fails.
struct NameCase {
  const char* line;
  const char* name;  // the cycle name; "" when the line holds no cycle call
  const char* why;
};

// The position of a character decides what is dropped. A leading / goes with the block number, so
// "/N30CYC12(1)" gives "CYC12", but a / after the number stays, so "N10/1CYC12(1)" gives
// "/1CYC12". In "NUT35()" the N is dropped although no digit follows it, which leaves "UT35".
const NameCase kNameCases[] = {
    {"N10 CYC12(10,0,2,-5)", "CYC12", "a block number before the name"},
    {"n10 cyc12( 1, 2 ) ;depth", "CYC12", "lower case, blanks and a comment"},
    {"N20 MCALL CYC12(1,2)", "MCALL CYC12", "MCALL keeps its word"},
    {"N20MCALL CYC12(1)", "MCALL CYC12", "MCALL glued to the block number"},
    {"N10\tmcall \t CYC12(1)", "MCALL CYC12", "tabs and blanks between the words"},
    {"N10 X5 CYC12(1)", "CYC12", "other words before the name"},
    {"/N30CYC12(1)", "CYC12", "a skip mark and a block number"},
    {":40 CYC12()", "CYC12", "a main block number"},
    {"NUT35()", "UT35", "a section name that begins with N, as check converts it"},
    {"N10/1CYC12(1)", "/1CYC12", "a / after the block number stays"},
    {"N10 CYC12(\"A B\",1)", "CYC12", "a string with a blank in the values"},
    {"N10 CYC12", "", "no parenthesis: no cycle call"},
    {"; CYC12(1)", "", "a comment line"},
};

// Checks each line twice: against what the library answers now and against the fixed name in the
// table. The second check is needed because the first would still pass if tool and library changed
// in the same way.
TEST(ToolCycleName, IsTheLibrarysForEveryLine) {
  for (const NameCase& row : kNameCases) {
    LineAnalysis analysis{};
    const bool call = AnalyseCycleLine(row.line, &analysis) == TORVIX_STATUS_OK;
    // The library's name is read only when its status is OK; any other status stands for "no cycle
    // call" and must match an empty name from the tool.
    EXPECT_EQ(ExtractCycleName(row.line), call ? std::string(analysis.cycleName) : "") << row.why;
    EXPECT_EQ(ExtractCycleName(row.line), row.name) << row.why;
  }
}

// Lines count from 1, comment and blank lines included, and 0 means that there is no such line.
struct PlaceCase {
  const char* text;
  const char* section;
  const char* key;
  int sectionLine;
  int keyLine;
  const char* value;  // what the library's reader gives; "" for none
  const char* why;
};

const PlaceCase kPlaceCases[] = {
    {"[CYC12]\nMname=A\n", "CYC12", "Mname", 1, 2, "A", "plain section and key"},
    {"; c\n[ cyc12 ] ;note\n\n  mname = \"A B\" ;x\n", "CYC12", "Mname", 2, 4, "A B",
     "blanks, case, a comment after the header, a quoted value"},
    {"[CYC12]\r\nDir=d\r\n[CYC12]\r\nMname=B\r\n", "CYC12", "Mname", 1, 0, "",
     "only the first section counts"},
    {"[CYC12]\nMname\nMname=B\n", "CYC12", "Mname", 1, 2, "",
     "a key line without = decides: not found"},
    {"[OTHER]\nMname=A\n[CYC12\nMname=C ; the mask\n", "CYC12", "Mname", 3, 4, "C ; the mask",
     "a header without ] and a value that keeps its comment"},
    {"[OTHER]\nMname=A\n", "CYC12", "Mname", 0, 0, "", "no such section"},
};

TEST(ToolConfigPlaces, NameTheLinesTheLibraryReads) {
  for (const PlaceCase& row : kPlaceCases) {
    std::string value;
    const StatusCode status = ReadIniText(row.text, row.section, row.key, &value);
    EXPECT_EQ(SectionLine(row.text, row.section), row.sectionLine) << row.why;
    EXPECT_EQ(KeyLine(row.text, row.section, row.key), row.keyLine) << row.why;
    // A status other than OK is compared as "", so the table cannot tell a key that was not found
    // from one with an empty value.
    EXPECT_EQ(status == TORVIX_STATUS_OK ? value : "", row.value) << row.why;
  }
}

// The list starts just after the opening parenthesis of a call, and the values are expected in
// order with their quotes kept.
struct ValuesCase {
  const char* list;
  std::vector<std::string> values;
  const char* why;
};

// The closing parenthesis that belongs to the call ends the list: in the last row the one after
// ATAN2(1,2) does, and the X behind it is ignored. A lone ")" gives no values, while ",)" gives
// two, since a comma has a value on both sides even when both are empty.
TEST(ToolValueSplit, FollowsStringsAndParentheses) {
  const ValuesCase cases[] = {
      {")", {}, "no values"},
      {",)", {"", ""}, "two empty values"},
      {"\"\",1)", {"\"\"", "1"}, "an empty string value"},
      {"\"A,B\",SIN(30),ATAN2(1,2))X",
       {"\"A,B\"", "SIN(30)", "ATAN2(1,2)"},
       "commas inside strings and parentheses do not separate"},
  };
  for (const ValuesCase& row : cases) EXPECT_EQ(SplitValues(row.list), row.values) << row.why;
}

// In names a trailing "-" marks a parameter that is shown but not counted, as in "A(2)-" for a
// version 2 parameter under Version 1.
struct DeclarationCase {
  const char* lines;  // the DEF lines after the marker line //M(M
  int version;        // the description's Version
  const char* names;  // the parameters the tool shows, "name(version)" joined by ","
  const char* why;
};

const DeclarationCase kDeclarationCases[] = {
    {"DEF VAR1=(1,2), VAR2=(3,4)\nDEF VAR3", 0, "VAR1,VAR2,VAR3",
     "commas inside initialisers do not separate"},
    {"DEF A(2)=(1,2)", 2, "A(2)", "a version parenthesis that counts"},
    {"DEF A(2)=(1,2)", 1, "A(2)-", "a version parenthesis above the Version"},
    {"DEF A(2),B=(1,2)", 2, "A(2)", "the look for = after a version passes over the comma"},
    {"DEF A(2) =(1,2), B", 2, "A(2)", "a blank before = makes the rest one declaration"},
    {"DEF A, ;comment\nB", 0, "A,B", "a line ending in a comma continues without DEF"},
    {"DEF RTP=(R//10/\"Retraction plane\"), RFP=(R//0/\"Reference plane\"),\n    SDIS=(R//2/\"x\")",
     0, "RTP,RFP,SDIS", "initialisers with quotes and slashes, continued"},
};

// The parameters the tool reads from lines, and whether each counts.
std::string ToolParameters(const std::string& lines, int version) {
  MaskRequest request;
  request.mname = "M";
  request.version = version;
  request.cycleName = "CYC";
  // The marker line must carry the same name as request.mname, here M, and END closes the
  // description after the lines under test.
  const MaskScan scan = ScanMaskText("//M(M\n" + lines + "\nEND\n", request);
  std::string names;
  for (const MaskParameter& parameter : scan.parameters) {
    names += (names.empty() ? "" : ",") + parameter.name + parameter.version +
             (parameter.counted ? "" : "-");
  }
  return names;
}

// The library's DEF count of lines for version.
int LibraryCount(const std::string& lines, int version) {
  char empty[kMnameCapacity] = {};
  char mname[kMnameCapacity] = "M";
  CycleDescription description{empty, mname, empty, empty, empty, version, 0, 0};
  // The marker line is passed to the count separately, so this text begins with the DEF lines. It
  // needs a variable of its own because the cursor points into it during the call.
  const std::string text = lines + "\nEND\n";
  const char* cursor = text.c_str();
  StatusCode status = TORVIX_STATUS_OK;
  // Starts at -1, which no row's expected count can equal, so a count that was never set fails the
  // comparison.
  int count = -1;
  CountDefVariables(&status, "//M(M", &cursor, &description, &count);
  return count;
}

// Compares the tool's parameters with the table first, then their number with the library's count
// for the same lines and version.
TEST(ToolMaskParameters, AreTheDeclarationsTheLibraryCounts) {
  for (const DeclarationCase& row : kDeclarationCases) {
    const std::string names = ToolParameters(row.lines, row.version);
    EXPECT_EQ(names, row.names) << row.why;
    // Step: the counted parameters are those not marked "-".
    int counted = names.empty() ? 0 : 1;
    // One name plus one per comma, less one per "-": "VAR1,VAR2,VAR3" gives 1 + 2 = 3 and "A(2)-"
    // gives 1 - 1 = 0. This holds only while no name or version in the table contains a comma or a
    // minus.
    for (char c : names) counted += c == ',' ? 1 : 0;
    for (char c : names) counted -= c == '-' ? 1 : 0;
    EXPECT_EQ(counted, LibraryCount(row.lines, row.version)) << row.why;
  }
}


// Each status a conversion can end with names its own rule of the
// catalogue, an error; a status no rule names falls to T100.
TEST(ToolRuleCatalogue, EveryStatusNamesItsRule) {
  struct StatusRule {
    StatusCode status;
    const char* rule;
  };
  // Rules are not unique to a status: both not-found statuses share T101, and the last two rows
  // are those that fall to T100.
  const StatusRule rows[] = {
      {TORVIX_STATUS_NOT_FOUND, "T101"},
      {TORVIX_STATUS_FILE_NOT_FOUND, "T101"},
      {TORVIX_STATUS_DESCRIPTION_FAULTY, "T102"},
      {TORVIX_STATUS_MASK_NOT_FOUND, "T103"},
      {TORVIX_STATUS_DEF_COUNT_MISMATCH, "T104"},
      {TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND, "T105"},
      {TORVIX_STATUS_CALL_LINE_NOT_FOUND, "T106"},
      {TORVIX_STATUS_TEXT_TOO_LONG, "T107"},
      {TORVIX_STATUS_NO_MEMORY, "T100"},
      {TORVIX_STATUS_NO_CYCLE_IN_INPUT, "T100"},
  };
  for (const StatusRule& row : rows) {
    SCOPED_TRACE(row.status);
    EXPECT_STREQ(ConversionRule(row.status), row.rule);
    const Rule* rule = FindRule(row.rule);
    // Must be an ASSERT, since the next line reads through the pointer; a rule missing from the
    // catalogue ends the test here, and the remaining rows are not run.
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->severity, Severity::kError);
  }
}

}  // namespace
}  // namespace torvix::tool
