/*
 * Builds the inputs of the hardening tests, calls the library on them and holds the texts it must
 * give back. A test takes the standard panel, edits it if needed and has it written to a fixture
 * whose run folder is the working directory, since the library finds the files by relative paths.
 * What a call gave back is gathered in an Outcome, so that it can be compared as a whole with an
 * expected one. The expected texts are derived from the standard panel and have to change together
 * with it.
 */
#include "hardening_support.h"

#include <filesystem>
#include <vector>

#include "platform/platform.h"

namespace torvix::testing {

PanelFiles StandardPanelFiles() {
  PanelFiles files;
  files.userWizard = "[KOV_CycleWizard]\nINI_1=more.ini\nINI_2=cycles.ini\n";
  files.oemWizard = "[KOV_CycleWizard]\nINI_1=cycles.ini\n";
  // Anzp=4 goes with the four parameters P1 to P4 of MASK12 in the mask text, and Anzp=3 with A, B
  // and C of MASKP3.
  files.userCycles =
      "[CYC12]\nString=G17 G90\nMname=MASK12\nDir=masks\nDname=cyc.com\nOutput=OUT1\n"
      "Version=0\nAnzp=4\nCode_typ=1\n\n"
      "[POCKET3]\nMname=MASKP3\nDir=masks\nDname=cyc.com\nOutput=OUTP\nVersion=2\nAnzp=3\n";
  files.oemCycles = "[CYC12]\nMname=OTHER\nDir=elsewhere\nDname=none.com\nOutput=X\nAnzp=1\n";
  files.oemMore = "[DRILL1]\nMname=MASKD\nDir=masks\nDname=missing.com\nOutput=OD\nAnzp=1\n";
  files.userDh = "[DHSTART]\nkovhome=..\\data\n";
  files.mask =
      "; mask definitions\n"
      "//M(MASK12/Bohren/)\nDEF P1=(1,2), P2\nDEF P3,\n    P4\n//END\n"
      "OUTPUT(OUT1)\n  CYC12(P1,P2,P3,P4)\nEND_OUTPUT\n"
      "//M(MASKP3/Tasche/)\nDEF A(2)=(1), B, C\nDEF D(3)\n//END\n"
      "OUTPUT(OUTP,2)\n  POCKET3(A,\"\"\"B\"\"\",C)\nEND_OUTPUT\n";
  return files;
}

PanelFiles BulkPanel(const std::string& tag) {
  PanelFiles files = StandardPanelFiles();
  files.userWizard += "INI_3=bulk.ini\n";
  std::string bulk;
  for (int i = 0; i < 400; ++i) bulk += "[" + tag + std::to_string(i) + "]\nMname=X\n";
  files.extra["user/bulk.ini"] = bulk;
  return files;
}

// The first generation runs before any change of folder and counts as the second panel's, so it
// relies on the fixture built last having left its run folder current. The two files must differ,
// or a finished file could not be told from the other panel's.
RacingPanels::RacingPanels() : reference(shared.path() + "/ref.dat") {
  WritePanel(first, BulkPanel("FIRST"));
  WritePanel(second, BulkPanel("SECOND"));
  EXPECT_EQ(GenRefDatForWizard(reference.c_str()), STATUS_OK);
  secondFile = shared.Read("ref.dat");
  std::filesystem::current_path(first.Path("run"));
  EXPECT_EQ(GenRefDatForWizard(reference.c_str()), STATUS_OK);
  firstFile = shared.Read("ref.dat");
  std::filesystem::current_path(second.Path("run"));
  EXPECT_NE(firstFile, secondFile);
}

void RacingPanels::ExpectOneCompleteFile() const {
  const std::string written = shared.Read("ref.dat");
  EXPECT_TRUE(written == firstFile || written == secondFile)
      << "a file of " << written.size() << " bytes that neither run wrote";
  EXPECT_EQ(shared.List("."), std::vector<std::string>{"ref.dat"});
}

// Only the very last "\n" can be dropped: "a\nb\n\n" with "\r\n" and finalLineEnd false gives
// "a\r\nb\r\n". A text that doesn't end in "\n" loses nothing.
std::string WithLineEnd(const std::string& text, const std::string& lineEnd, bool finalLineEnd) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n')
      out += text[i];
    else if (finalLineEnd || i + 1 < text.size())
      out += lineEnd;
  }
  return out;
}

void WritePanel(PanelFixture& panel, const PanelFiles& files, const std::string& lineEnd,
                bool finalLineEnd) {
  auto write = [&](const std::string& path, const std::string& text) {
    panel.Write(path, WithLineEnd(text, lineEnd, finalLineEnd));
  };
  write("user/wizard.ini", files.userWizard);
  write("oem/wizard.ini", files.oemWizard);
  write("user/cycles.ini", files.userCycles);
  write("oem/cycles.ini", files.oemCycles);
  write("oem/more.ini", files.oemMore);
  write("user/dh.ini", files.userDh);
  write("data/masks/cyc.com", files.mask);
  for (const auto& [path, text] : files.extra) write(path, text);
}

void CreateTraceFile(PanelFixture& panel) { panel.Write("data/clip.clp/ums_err.com", ""); }

const char* const kLine = "N10 CYC12(1,2)";
// The two values of kLine fill the first of four places and the others stay empty, hence (1,2,,).
// The third line is the String key of CYC12.
const char* const kLineBlock =
    ";NCG#MASK12#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n"
    ";#####*NCG;*RO*;*HD*\n"
    "G17 G90\n"
    "N10 CYC12(1,2,,)\n"
    ";#END#*NCG;*RO*;*HD*\n";
// The records follow the order of the user's wizard.ini: more.ini with DRILL1, then cycles.ini.
// DRILL1 has no mask file, so its record is a bare call with entry 0; the other entries equal the
// number of lines in their blocks, 5 and 4.
const char* const kReferenceFile =
    "iEntry = 0\nDRILL1()\n\n"
    "iEntry = 5\n;NCG#MASK12#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n;#####*NCG;*RO*;*HD*\n"
    "G17 G90\nCYC12(,,,)\n;#END#*NCG;*RO*;*HD*\n\n"
    "iEntry = 4\n;NCG#MASKP3#\\masks\\cyc.com#OUTP#2#*NCG;*RO*;*HD*\n;####*NCG;*RO*;*HD*\n"
    "POCKET3(,\"\",)\n;#END#*NCG;*RO*;*HD*\n\n";
const char* const kReferencePath = "..\\run\\ref.dat";

Outcome VbCycle(const std::string& line) {
  Outcome outcome;
  // A call that never sets the entry shows up as -1.
  outcome.iEntry = -1;
  std::vector<TorvixWideChar> wide;
  // Without the step through unsigned char, a byte such as 0xE4 would be sign-extended where char
  // is signed and become another character.
  for (char c : line) wide.push_back(static_cast<TorvixWideChar>(static_cast<unsigned char>(c)));
  wide.push_back(0);
  TorvixBstr result = nullptr;
  outcome.status = VbCycleForWizard(wide.data(), &result, &outcome.iEntry, &outcome.lineCount);
  if (result != nullptr) {
    outcome.hasText = true;
    for (const TorvixWideChar* p = result; *p != 0; ++p) outcome.text += static_cast<char>(*p);
    // The result belongs to the caller and is released once its text has been copied.
    platform::FreeWideString(result);
  }
  return outcome;
}

Outcome GenerateReference(PanelFixture& panel, const std::string& previous) {
  panel.Write("run/ref.dat", previous);
  Outcome outcome;
  outcome.status = GenRefDatForWizard(kReferencePath);
  outcome.hasText = panel.dir().Exists("run/ref.dat");
  outcome.text = panel.Read("run/ref.dat");
  return outcome;
}

// The status stays at the default of Outcome, which has to mean success here.
Outcome Converted(const std::string& block, int32_t iEntry, int32_t lineCount) {
  Outcome outcome;
  outcome.hasText = true;
  outcome.text = block;
  outcome.iEntry = iEntry;
  outcome.lineCount = lineCount;
  return outcome;
}

ConversionCase Full(const char* name, std::function<void(PanelFiles&)> edit, std::string line,
                    StatusCode status, std::string fragment, size_t length) {
  ConversionCase row;
  row.name = name;
  row.edit = std::move(edit);
  row.line = std::move(line);
  row.status = status;
  row.fragment = std::move(fragment);
  row.length = length;
  return row;
}

ConversionCase FromReference(const char* name, std::string reference, std::string line,
                             StatusCode status, std::string fragment, size_t length,
                             int64_t iEntry) {
  // The empty edit keeps the standard panel. The flag set next is what makes ExpectConversion
  // write and use the reference text.
  ConversionCase row = Full(name, {}, std::move(line), status, std::move(fragment), length);
  row.fromReference = true;
  row.reference = std::move(reference);
  row.iEntry = iEntry;
  return row;
}

void ExpectConversion(const ConversionCase& row) {
  SCOPED_TRACE(row.name);
  // Tables still held from an earlier panel would otherwise answer for this one.
  CleanupAllDllMemory();
  PanelFixture panel;
  PanelFiles files = StandardPanelFiles();
  // Calling an empty std::function would throw.
  if (row.edit) row.edit(files);
  WritePanel(panel, files, row.lineEnd, row.finalLineEnd);
  if (row.fromReference)
    panel.Write("run/ref.dat", WithLineEnd(row.reference, row.lineEnd, row.finalLineEnd));

  Outcome got = Convert(row.fromReference ? kReferencePath : nullptr, row.line);
  EXPECT_EQ(got.status, row.status) << got;
  // The branch follows the status received, not the one expected, so an unexpected failure isn't
  // also reported as a wrong block.
  if (got.status != STATUS_OK) {
    EXPECT_FALSE(got.hasText) << "a failed conversion handed out a text";
  } else {
    EXPECT_TRUE(got.hasText);
    if (!row.fragment.empty()) {
      EXPECT_NE(got.text.find(row.fragment), std::string::npos) << got;
    }
    if (row.length != 0) {
      EXPECT_EQ(got.text.size(), row.length);
    }
    // kAnyEntry lies outside the 32-bit range, so a row can still ask for any real entry, 0 and -1
    // included.
    if (row.iEntry != ConversionCase::kAnyEntry) {
      EXPECT_EQ(got.iEntry, row.iEntry);
    }
  }
  CleanupAllDllMemory();
}

std::string ReplaceLine(const std::string& text, const std::string& line,
                        const std::string& replacement) {
  // The "\n" in the search keeps "Anzp=4" from matching "Anzp=40". Only the first match is
  // replaced: "Dir=masks" stands in both sections, and the one in CYC12 changes. The line end
  // itself is kept, so an empty replacement leaves an empty line.
  size_t at = text.find(line + "\n");
  EXPECT_NE(at, std::string::npos) << line;
  if (at == std::string::npos) return text;
  return text.substr(0, at) + replacement + text.substr(at + line.size());
}

}  // namespace torvix::testing
