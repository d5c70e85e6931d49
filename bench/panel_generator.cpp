#include "panel_generator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace torvix::bench {

namespace {
// Writes content to root/relative and records it in the panel.
void WriteFile(GeneratedPanel& panel, const std::string& relative, const std::string& content) {
  fs::path file = fs::path(panel.root) / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  panel.files.push_back(file.string());
  panel.bytes += static_cast<long long>(content.size());
}

// Returns the number of parameters of cycle i (3 to 8).
int ParameterCount(int i) { return 3 + i % 6; }

// Returns the description section of cycle i.
std::string DescriptionSection(int i, const PanelShape& shape) {
  char maskFile[32];
  std::snprintf(maskFile, sizeof maskFile, "m%04d.msk", i / shape.masksPerMaskFile);
  std::ostringstream s;
  s << "[" << CycleName(i) << "]\n";
  if (i % 3 == 0) s << "String=\"; fixed text of " << CycleName(i) << "\"\n";
  s << "Mname=M" << CycleName(i).substr(3) << "\n"
    << "Dir=masks\n"
    << "Dname=" << maskFile << "\n"
    << "Output=OUT\n"
    << "Version=" << (i % 4 == 0 ? 2 : 0) << "\n"
    << "Anzp=" << ParameterCount(i) << "\n"
    << "Code_typ=" << (i % 2) << "\n\n";
  return s.str();
}

// Returns the mask definition and OUTPUT block of cycle i.
std::string MaskDefinition(int i) {
  int n = ParameterCount(i);
  int version = i % 4 == 0 ? 2 : 0;
  std::ostringstream s;
  s << "//M(M" << CycleName(i).substr(3) << "/\"Mask " << i << "\"/)\n";
  s << "DEF";
  for (int p = 1; p <= n; ++p) {
    s << (p == 1 ? " " : ", ") << "P" << p;
    if (p == 3 && i % 5 == 0) s << "=(S//\"abc\")";  // initialiser with a string
  }
  s << "\n//END\n";
  s << (version != 0 ? "OUTPUT(OUT,2)\n" : "OUTPUT(OUT)\n");
  s << "  " << CycleName(i) << "(";
  for (int p = 1; p <= n; ++p) {
    if (p > 1) s << ",";
    if (p == 2 && i % 7 == 0)
      s << "\"\"<<P2<<\"\"";  // string parameter
    else
      s << "P" << p;
  }
  s << ")\nEND_OUTPUT\n\n";
  return s.str();
}
}  // namespace

std::string CycleName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "CYC%05d", i);
  return name;
}

GeneratedPanel GeneratePanel(const std::string& root, const PanelShape& shape) {
  GeneratedPanel panel;
  std::error_code error;
  fs::remove_all(root, error);
  panel.root = root;
  for (const char* folder : {"user", "oem", "add_on", "veltra", "kov2", "run"})
    fs::create_directories(fs::path(root) / folder);
  panel.runDir = (fs::path(root) / "run").string();

  WriteFile(panel, "user/wizard.ini", "[KOV_CycleWizard]\nINI_1=cycles.ini\n");
  WriteFile(panel, "oem/wizard.ini", "[KOV_CycleWizard]\nINI_1=cycles.ini\nINI_2=extra.ini\n");
  WriteFile(panel, "user/dh.ini", "[DHSTART]\nkovhome=..\\data\n");

  std::ostringstream cycles, extra, oemCycles;
  int lastMain = -1, firstMain = -1;
  for (int i = 0; i < shape.cycles; ++i) {
    bool isExtra = shape.extraShare > 0 && i % shape.extraShare == shape.extraShare - 1;
    (isExtra ? extra : cycles) << DescriptionSection(i, shape);
    if (!isExtra) {
      if (firstMain < 0) firstMain = i;
      lastMain = i;
      if (i < shape.duplicatedInOem) oemCycles << DescriptionSection(i, shape);
    }
  }
  WriteFile(panel, "user/cycles.ini", cycles.str());
  WriteFile(panel, "oem/cycles.ini", oemCycles.str());
  WriteFile(panel, "oem/extra.ini", extra.str());

  for (int first = 0; first < shape.cycles; first += shape.masksPerMaskFile) {
    std::ostringstream masks;
    masks << "; mask definitions " << first << " to " << first + shape.masksPerMaskFile - 1 << "\n";
    for (int i = first; i < first + shape.masksPerMaskFile && i < shape.cycles; ++i)
      masks << MaskDefinition(i);
    char name[48];
    std::snprintf(name, sizeof name, "data/masks/m%04d.msk", first / shape.masksPerMaskFile);
    WriteFile(panel, name, masks.str());
  }
  // The first and last cycle of cycles.ini; with masksPerMaskFile dividing
  // N and extraShare not hitting them, they are also first and last of
  // their mask files.
  panel.firstCycle = CycleName(firstMain);
  panel.lastCycle = CycleName(lastMain);
  return panel;
}

}  // namespace torvix::bench
