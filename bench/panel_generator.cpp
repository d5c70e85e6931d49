#include "panel_generator.h"

#include <algorithm>
#include <chrono>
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

// Returns the mask definition of cycle i.
std::string MaskDefinition(int i) {
  int n = ParameterCount(i);
  std::ostringstream s;
  s << "//M(M" << CycleName(i).substr(3) << "/\"Mask " << i << "\"/)\n";
  s << "DEF";
  for (int p = 1; p <= n; ++p) {
    s << (p == 1 ? " " : ", ") << "P" << p;
    if (p == 3 && i % 5 == 0) s << "=(S//\"abc\")";  // initialiser with a string
  }
  s << "\n//END\n";
  return s.str();
}

// Returns the OUTPUT block of cycle i, followed by an empty line.
std::string OutputBlock(int i) {
  int n = ParameterCount(i);
  int version = i % 4 == 0 ? 2 : 0;
  std::ostringstream s;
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

const char* const kSearchFolders[5] = {"user", "oem", "add_on", "veltra", "kov2"};

namespace {
// Returns the mask-file path of cycle i below the panel root.
std::string MaskFileOf(const GeneratedPanel& panel, int i, const PanelShape& shape) {
  char name[48];
  std::snprintf(name, sizeof name, "data/masks/m%04d.msk", i / shape.masksPerMaskFile);
  return (fs::path(panel.root) / name).string();
}

// Returns the name of main description file f of the shape.
std::string DescriptionFileName(int f, const PanelShape& shape) {
  if (shape.descriptionFiles <= 1) return "cycles.ini";
  char name[32];
  std::snprintf(name, sizeof name, "d%04d.ini", f);
  return name;
}
}  // namespace

GeneratedPanel GeneratePanel(const std::string& root, const PanelShape& shape) {
  GeneratedPanel panel;
  std::error_code error;
  fs::remove_all(root, error);
  panel.root = root;
  for (const char* folder : kSearchFolders) fs::create_directories(fs::path(root) / folder);
  fs::create_directories(fs::path(root) / "run");
  panel.runDir = (fs::path(root) / "run").string();

  // 1. The main cycles, spread evenly over the description files.
  std::vector<int> mainCycles;
  std::ostringstream extra;
  for (int i = 0; i < shape.cycles; ++i) {
    bool isExtra = shape.extraShare > 0 && i % shape.extraShare == shape.extraShare - 1;
    if (isExtra)
      extra << DescriptionSection(i, shape);
    else
      mainCycles.push_back(i);
  }
  int files = shape.descriptionFiles < 1 ? 1 : shape.descriptionFiles;
  std::vector<std::ostringstream> texts(static_cast<size_t>(files));
  std::ostringstream oemCopy;
  for (size_t k = 0; k < mainCycles.size(); ++k) {
    size_t f = k * static_cast<size_t>(files) / mainCycles.size();
    texts[f] << DescriptionSection(mainCycles[k], shape);
    if (f == 0 && mainCycles[k] < shape.duplicatedInOem)
      oemCopy << DescriptionSection(mainCycles[k], shape);
  }

  // 2. wizard.ini: user lists the absent names and the description files,
  //    oem the first description file again and extra.ini.
  std::ostringstream userWizard;
  userWizard << "[KOV_CycleWizard]\n";
  int key = 1;
  for (int a = 0; a < shape.absentListed; ++a) {
    std::string name = "absent" + std::to_string(a) + ".ini";
    userWizard << "INI_" << key++ << "=" << name << "\n";
    panel.listed.push_back(name);
  }
  for (int f = 0; f < files; ++f) {
    userWizard << "INI_" << key++ << "=" << DescriptionFileName(f, shape) << "\n";
    panel.listed.push_back(DescriptionFileName(f, shape));
  }
  panel.listed.push_back("extra.ini");
  WriteFile(panel, "user/wizard.ini", userWizard.str());
  WriteFile(panel, "oem/wizard.ini",
            "[KOV_CycleWizard]\nINI_1=" + DescriptionFileName(0, shape) + "\nINI_2=extra.ini\n");
  WriteFile(panel, "user/dh.ini", "[DHSTART]\nkovhome=..\\data\n");
  for (int f = 0; f < files; ++f)
    WriteFile(panel, "user/" + DescriptionFileName(f, shape), texts[static_cast<size_t>(f)].str());
  WriteFile(panel, "oem/" + DescriptionFileName(0, shape), oemCopy.str());
  WriteFile(panel, "oem/extra.ini", extra.str());

  // 3. The mask-definition files.
  for (int first = 0; first < shape.cycles; first += shape.masksPerMaskFile) {
    std::ostringstream masks;
    masks << "; mask definitions " << first << " to " << first + shape.masksPerMaskFile - 1 << "\n";
    int last = std::min(first + shape.masksPerMaskFile, shape.cycles);
    switch (shape.layout) {
      case MaskLayout::kBlockAfterMask:
        for (int i = first; i < last; ++i) masks << MaskDefinition(i) << OutputBlock(i);
        break;
      case MaskLayout::kMasksFirst:
        for (int i = first; i < last; ++i) masks << MaskDefinition(i);
        for (int i = first; i < last; ++i) masks << OutputBlock(i);
        break;
      case MaskLayout::kBlocksFirst:
        for (int i = first; i < last; ++i) masks << OutputBlock(i);
        for (int i = first; i < last; ++i) masks << MaskDefinition(i);
        break;
    }
    char name[48];
    std::snprintf(name, sizeof name, "data/masks/m%04d.msk", first / shape.masksPerMaskFile);
    WriteFile(panel, name, masks.str());
    panel.maskFiles.push_back(panel.files.back());
  }

  // 4. The first and last main cycle; with masksPerMaskFile dividing N and
  //    extraShare not hitting them, they are also first and last of their
  //    mask files.
  panel.firstCycle = CycleName(mainCycles.front());
  panel.lastCycle = CycleName(mainCycles.back());
  panel.firstMaskFile = MaskFileOf(panel, mainCycles.front(), shape);
  panel.lastMaskFile = MaskFileOf(panel, mainCycles.back(), shape);
  return panel;
}

void SetUpLongAgo(const GeneratedPanel& panel) {
  const fs::file_time_type dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const std::string& file : panel.files) fs::last_write_time(file, dayAgo);
}

}  // namespace torvix::bench
