// The library's limits, each at its edge: what fits converts, what does
// not is refused with its status or cut where the format says so, and
// nothing is ever written beyond a buffer (the host build runs this under
// AddressSanitizer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardening_support.h"

namespace torvix::testing {
namespace {

using Rows = std::vector<ConversionCase>;

// Every row starts from empty tables and clear flags.
class Limits : public LibraryTest {};

// Returns n declarations "V" as DEF lines: a first line with "DEF ", then
// continuation lines, at most 250 declarations (504 characters) a line.
std::string DefLines(int n) {
  std::string lines = "DEF ";
  for (int i = 1; i <= n; ++i) {
    lines += "V";
    if (i < n) lines += ",";
    if (i % 250 == 0 || i == n) lines += "\n";
  }
  return lines;
}

// Adds a cycle with its own mask definition to the panel: the section goes
// into ..\user\cycles.ini, the definition into the mask file.
void AddCycle(PanelFiles& files, const std::string& section, const std::string& definition) {
  files.userCycles += "\n" + section;
  files.mask += definition;
}

// Returns the edit that replaces one line of the CYC12 description.
std::function<void(PanelFiles&)> Describe(const std::string& line, const std::string& by) {
  return
      [line, by](PanelFiles& files) { files.userCycles = ReplaceLine(files.userCycles, line, by); };
}

// The stored CYC12 record of a reference file with the given call line.
std::string Record(const std::string& callLine, const std::string& entry = "iEntry = 5") {
  return entry + "\n;NCG#MASK12#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n;#####*NCG;*RO*;*HD*\n" +
         callLine + "\n;#END#*NCG;*RO*;*HD*\n\n";
}

// A reference record whose stored block is exactly `length` bytes long
// (lines and their line feeds), padded with text lines.
std::string RecordOfLength(size_t length) {
  std::string head = ";NCG#X\n", call = "CYC12(1,2,3,4)\n", end = ";#END#*NCG;*RO*;*HD*\n";
  std::string filler;
  size_t room = length - head.size() - call.size() - end.size();
  while (room > 0) {
    size_t line = room > 201 ? 200 : room - 1;
    filler += std::string(line, 'T') + "\n";
    room -= line + 1;
  }
  return "iEntry = 4\n" + head + filler + call + end + "\n";
}

// The cycle BIG with n DEF variables and a fixed text of s characters:
// its block for BIG() is n + s + 87 bytes long.
std::function<void(PanelFiles&)> BigCycle(int n, size_t s) {
  return [n, s](PanelFiles& files) {
    AddCycle(files,
             "[BIG]\nString=" + std::string(s, 'S') +
                 "\nMname=MB\nDir=masks\nDname=cyc.com\nOutput=OB\nVersion=0\nAnzp=" +
                 std::to_string(n) + "\n",
             "//M(MB/x)\n" + DefLines(n) + "//END\nOUTPUT(OB)\n  BIG(A,B)\nEND_OUTPUT\n");
  };
}

// A cycle CYCNAME of one parameter whose description fields are given.
std::function<void(PanelFiles&)> OneParameterCycle(const std::string& name,
                                                   const std::string& mname, const std::string& dir,
                                                   const std::string& output) {
  return [=](PanelFiles& files) {
    AddCycle(files,
             "[" + name + "]\nMname=" + mname + "\nDir=" + dir +
                 "\nDname=cyc.com\nOutput=" + output + "\nAnzp=1\n",
             "//M(" + mname + ")\nDEF A\n//END\nOUTPUT(" + output + ")\n  " + name +
                 "(A)\nEND_OUTPUT\n");
    if (dir != "masks") files.extra["data/" + dir + "/cyc.com"] = files.mask;
  };
}

// Returns a data root of n characters (at least 16) that names ..\data:
// "..\data" padded with "\." segments.  The mask-file path of CYC12 is the
// root and "\masks\cyc.com", n + 14 characters.
std::string DataRootText(size_t n) {
  std::string root = n % 2 == 0 ? "..\\data\\masks\\.." : "..\\data";
  while (root.size() < n) root += "\\.";
  return root;
}

// Returns the edit that makes dh.ini name a data root of n characters.
std::function<void(PanelFiles&)> DataRoot(size_t n) {
  return [n](PanelFiles& files) { files.userDh = "[DHSTART]\nkovhome=" + DataRootText(n) + "\n"; };
}

const std::string kName127 = std::string(121, 'X') + " CYC12";

TEST_F(Limits, InputLineAndCallText) {
  const std::string comment = "N10 CYC12(1,2);";
  const std::string values = "CYC12(1,2,3,";
  Rows rows = {
      Full("line of 511 bytes converts", {}, comment + std::string(496, 'x'), STATUS_OK,
           "\nN10 CYC12(1,2,,)\n"),
      Full("line of 512 bytes is refused", {}, comment + std::string(497, 'x'),
           STATUS_TEXT_TOO_LONG),
      Full("name part of 127 bytes converts", {}, kName127 + "(1,2)", STATUS_OK,
           "\n" + kName127 + "(1,2,,)\n"),
      Full("name part of 128 bytes is refused", {}, "X" + kName127 + "(1,2)", STATUS_TEXT_TOO_LONG),
      Full("blanks around the name part do not count", {}, "   " + kName127 + " \t (1,2)",
           STATUS_OK, "\n" + kName127 + "(1,2,,)\n"),
      Full("call text of 511 bytes converts", {}, values + std::string(498, '4') + ")", STATUS_OK,
           "\n" + values + std::string(498, '4') + ")\n"),
      Full("call text of 512 bytes (closing parenthesis added) is refused", {},
           values + std::string(499, '4'), STATUS_TEXT_TOO_LONG),
      Full("call line filled up to 511 bytes converts", {}, "CYC12(" + std::string(501, '1') + ")",
           STATUS_OK, "\nCYC12(" + std::string(501, '1') + ",,,)\n"),
      Full("call line filled beyond 511 bytes is refused", {},
           "CYC12(" + std::string(504, '1') + ")", STATUS_TEXT_TOO_LONG),
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST_F(Limits, WideInputLine) {
  CleanupAllDllMemory();
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  const std::string comment = "N10 CYC12(1,2);";
  EXPECT_EQ(VbCycle(comment + std::string(496, 'x')), Converted(kLineBlock, 5, 5));
  Outcome refused = VbCycle(comment + std::string(497, 'x'));
  EXPECT_EQ(refused.status, STATUS_TEXT_TOO_LONG);
  EXPECT_FALSE(refused.hasText);
}

TEST_F(Limits, BlockLength) {
  Rows rows = {
      Full("block of 2047 bytes converts", BigCycle(1900, 60), "BIG()", STATUS_OK, "\nBIG(,)\n",
           2047),
      Full("block of 2048 bytes is refused", BigCycle(1900, 61), "BIG()", STATUS_TEXT_TOO_LONG),
      Full("Anzp beyond 32 bits saturates and no longer matches the mask",
           Describe("Anzp=4", "Anzp=99999999999"), "CYC12(1)", STATUS_DEF_COUNT_MISMATCH),
      Full("Anzp below -2^31 saturates and no longer matches the mask",
           Describe("Anzp=4", "Anzp=-99999999999"), "CYC12(1)", STATUS_DEF_COUNT_MISMATCH),
      Full(
          "Version beyond 32 bits saturates",
          [](PanelFiles& files) {
            AddCycle(files,
                     "[VBIG]\nMname=MV\nDir=masks\nDname=cyc.com\nOutput=OV\n"
                     "Version=99999999999\nAnzp=1\n",
                     "//M(MV)\nDEF A\n//END\nOUTPUT(OV,2147483647)\n  VBIG(A)\nEND_OUTPUT\n");
          },
          "VBIG(5)", STATUS_OK, "#OV#2147483647#*NCG;*RO*;*HD*\n"),
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST_F(Limits, DescriptionValues) {
  const std::string m127(127, 'M'), d127(127, 'd'), o127(127, 'O');
  const int faulty = STATUS_DESCRIPTION_FAULTY;
  Rows rows = {
      Full("Mname of 127 characters converts", OneParameterCycle("C1", m127, "masks", "O1"),
           "C1(7)", STATUS_OK, ";NCG#" + m127 + "#"),
      Full("Mname of 128 characters is refused", Describe("Mname=MASK12", "Mname=" + m127 + "M"),
           kLine, faulty),
      Full("Mname of 300 characters is refused",
           Describe("Mname=MASK12", "Mname=" + std::string(300, 'M')), kLine, faulty),
      Full("Dir of 127 characters converts", OneParameterCycle("C1", "M1", d127, "O1"), "C1(7)",
           STATUS_OK, "#\\" + d127 + "\\cyc.com#"),
      Full("Dir of 128 characters is refused", Describe("Dir=masks", "Dir=" + d127 + "d"), kLine,
           faulty),
      Full("Dname of 128 characters is refused",
           Describe("Dname=cyc.com", "Dname=" + std::string(128, 'n')), kLine, faulty),
      Full("Output of 127 characters converts", OneParameterCycle("C1", "M1", "masks", o127),
           "C1(7)", STATUS_OK, "#" + o127 + "#*NCG"),
      Full("Output of 128 characters is refused", Describe("Output=OUT1", "Output=" + o127 + "O"),
           kLine, faulty),
      Full("String of 300 characters is cut to 255",
           Describe("String=G17 G90", "String=" + std::string(300, 's')), kLine, STATUS_OK,
           "\n" + std::string(255, 's') + "\nN10 CYC12(1,2,,)\n"),
      Full("a key line of 511 characters is read whole",
           Describe("Anzp=4", "Anzp" + std::string(505, ' ') + "=4"), kLine, STATUS_OK,
           "\nN10 CYC12(1,2,,)\n"),
      Full("a value beyond column 511 is not seen",
           Describe("Anzp=4", "Anzp" + std::string(506, ' ') + "=4"), kLine, faulty),
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST_F(Limits, MaskFile) {
  Rows rows = {
      Full(
          "a DEF line of 600 characters is counted from its first 511",
          [](PanelFiles& files) {
            std::string def = "DEF ";
            while (def.size() < 600) def += "V,";
            AddCycle(files,
                     "[LONGDEF]\nMname=MLONG\nDir=masks\nDname=cyc.com\nOutput=OL\nAnzp=254\n",
                     "//M(MLONG)\n" + def + "\n//END\nOUTPUT(OL)\n  LONGDEF(A)\nEND_OUTPUT\n");
          },
          "LONGDEF()", STATUS_OK, "\nLONGDEF()\n"),
      Full("mask-file path of 255 characters converts", DataRoot(241), kLine, STATUS_OK,
           "\nN10 CYC12(1,2,,)\n"),
      Full("mask-file path of 256 characters is not read", DataRoot(242), kLine,
           STATUS_MASK_NOT_FOUND),
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST_F(Limits, ReferenceFile) {
  const std::string line = "CYC12(1,2,3,4)";
  const int faulty = STATUS_DESCRIPTION_FAULTY;
  Rows rows = {
      FromReference("stored block of 2047 bytes converts", RecordOfLength(2047), line, STATUS_OK,
                    "\nCYC12(1,2,3,4)\n", 2047),
      FromReference("stored block of 2048 bytes is refused", RecordOfLength(2048), line, faulty),
      FromReference("a stored line of 300 characters is refused",
                    "iEntry = 4\n;NCG#X\n" + std::string(300, 'T') + "\n" + line +
                        "\n;#END#*NCG;*RO*;*HD*\n\n",
                    line, faulty),
      FromReference("a merged call beyond 511 bytes is refused",
                    Record("CYC12(" + std::string(240, ',') + ")"),
                    "CYC12(" + std::string(400, '1') + ")", STATUS_TEXT_TOO_LONG),
      FromReference("iEntry beyond 32 bits saturates", Record("CYC12(,,,)", "iEntry = 99999999999"),
                    kLine, STATUS_OK, "\nN10 CYC12(1,2,,)\n", 0, 2147483647),
  };
  for (const auto& row : rows) ExpectConversion(row);
}

// The trace file's path is the data root and "\clip.clp\ums_err.com"; with
// a data root of more than 238 characters it does not fit, and nothing is
// traced (the conversion itself is not affected).
TEST_F(Limits, DataRootAndTracePath) {
  struct Row {
    const char* name;
    std::string root;
    bool traced;
  };
  for (const Row& row :
       {Row{"data root of 238 characters is traced", DataRootText(238), true},
        Row{"data root of 239 characters is not traced", DataRootText(239), false}}) {
    SCOPED_TRACE(row.name);
    CleanupAllDllMemory();
    PanelFixture panel;
    PanelFiles files = StandardPanelFiles();
    files.userDh = "[DHSTART]\nkovhome=" + row.root + "\n";
    WritePanel(panel, files);
    panel.Write("data/clip.clp/ums_err.com", "old");
    EXPECT_EQ(Convert(nullptr, kLine), Converted(kLineBlock, 5, 5));
    std::string trace = panel.Read("data/clip.clp/ums_err.com");
    if (row.traced)
      EXPECT_NE(trace.find("INPUT: ====> N10 CYC12(1,2)"), std::string::npos);
    else
      EXPECT_EQ(trace, "old");
    CleanupAllDllMemory();
  }
}

}  // namespace
}  // namespace torvix::testing
