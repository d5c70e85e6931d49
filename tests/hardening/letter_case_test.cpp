// Names in another letter case than the files they name, through every
// path on which the library reads a file: a panel written for Windows
// works the same on both builds (the DLL under wine, whose file system
// finds such names, and the Linux library, which resolves them).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hardening/hardening_support.h"
#include "torvix.h"

namespace torvix::testing {
namespace {

namespace fs = std::filesystem;

// One row: the standard panel, its files changed by edit and then renamed
// (fixture-relative paths), and a conversion of kLine that must give the
// standard panel's outcome, with the block's texts replaced as given (the
// header names the mask file as the description writes it).
struct CaseRow {
  const char* name;
  std::function<void(PanelFiles&)> edit;
  std::vector<std::pair<std::string, std::string>> renames;
  std::string blockFrom, blockTo;  // one replacement in the expected block
  const char* refFile = nullptr;   // convert from this reference file (written as ref.dat)
};

// Returns text with the first from replaced by to.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (!from.empty() && at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class LetterCaseTest : public LibraryTest {};

TEST_F(LetterCaseTest, NamesInAnotherCaseReadAsOnWindows) {
  // The standard panel's outcome, all names exact.
  Outcome standard;
  {
    PanelFixture panel;
    WritePanel(panel, StandardPanelFiles());
    standard = Convert(nullptr, kLine);
    ASSERT_EQ(standard.status, STATUS_OK) << standard;
    CleanupAllDllMemory();
  }
  auto setKey = [](const std::string& from, const std::string& to) {
    return [from, to](PanelFiles& files) {
      files.userCycles = ReplaceFirst(files.userCycles, from, to);
    };
  };
  const CaseRow rows[] = {
      // name, edit, renames, block text from, to, reference file
      {"configuration folder", {}, {{"user", "User"}}, "", "", nullptr},
      {"wizard.ini", {}, {{"user/wizard.ini", "user/WIZARD.INI"}}, "", "", nullptr},
      // Without it the hidden copy in oem (another mask) would be taken.
      {"listed name",
       [](PanelFiles& f) { f.userWizard = ReplaceFirst(f.userWizard, "cycles.ini", "CYCLES.INI"); },
       {},
       "",
       "",
       nullptr},
      {"description file", {}, {{"user/cycles.ini", "user/Cycles.Ini"}}, "", "", nullptr},
      {"dh.ini", {}, {{"user/dh.ini", "user/DH.INI"}}, "", "", nullptr},
      {"data root",
       [](PanelFiles& f) { f.userDh = "[DHSTART]\nkovhome=..\\DATA\n"; },
       {},
       "",
       "",
       nullptr},
      {"mask folder (Dir)",
       setKey("Dir=masks", "Dir=Masks"),
       {},
       "\\masks\\",
       "\\Masks\\",
       nullptr},
      {"mask folder on disk", {}, {{"data/masks", "data/MASKS"}}, "", "", nullptr},
      {"mask file (Dname)",
       setKey("Dname=cyc.com", "Dname=CYC.com"),
       {},
       "cyc.com#",
       "CYC.com#",
       nullptr},
      {"mask file on disk", {}, {{"data/masks/cyc.com", "data/masks/Cyc.COM"}}, "", "", nullptr},
      {"reference file", {}, {{"run/ref.dat", "run/Ref.Dat"}}, "", "", "..\\RUN\\REF.DAT"},
  };
  for (const CaseRow& row : rows) {
    SCOPED_TRACE(row.name);
    CleanupAllDllMemory();
    PanelFixture panel;
    PanelFiles files = StandardPanelFiles();
    if (row.edit) row.edit(files);
    WritePanel(panel, files);
    if (row.refFile != nullptr) {
      ASSERT_EQ(GenRefDatForWizard(kReferencePath), STATUS_OK);
    }
    std::string keep = fs::current_path().string();
    fs::current_path(panel.dir().path());
    for (const auto& [from, to] : row.renames) fs::rename(from, to);
    fs::current_path(keep);
    Outcome expected = standard;
    if (row.refFile != nullptr) expected.iEntry = 5;  // as the reference file stores it
    expected.text = ReplaceFirst(expected.text, row.blockFrom, row.blockTo);
    EXPECT_EQ(Convert(row.refFile, kLine), expected);
  }
}

TEST_F(LetterCaseTest, WritesReplaceTheFileInAnotherCaseAndTheTraceFindsItsFile) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  // The reference file, written under a name in another case, replaces
  // the one file there instead of standing beside it.
  panel.Write("run/ref.dat", "old\n");
  ASSERT_EQ(GenRefDatForWizard("..\\RUN\\REF.DAT"), STATUS_OK);
  std::vector<std::string> names = panel.dir().List("run");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(panel.Read("run/" + names[0]), kReferenceFile);
  // The trace file in another case is written, and no second one made.
  panel.Write("data/CLIP.CLP/UMS_ERR.COM", "");
  Convert(nullptr, kLine);
  EXPECT_NE(panel.Read("data/CLIP.CLP/UMS_ERR.COM"), "");
  EXPECT_EQ(panel.dir().List("data/CLIP.CLP").size(), 1u);
}

}  // namespace
}  // namespace torvix::testing
