// The tool says what the library does: over generated panels (tabs, CR line
// ends, continuation lines, version parentheses, comments, lines over 511
// bytes, MCALL sections), for every cycle and both calls, explain's counted
// DEF variables and show's counted parameters are the library's DEF count,
// explain's marker, header and template lines are the lines the library's
// walk took, and explain's status and block are convert's.  The library's
// answers come from its own walk over the same text (run here with an
// observer that counts lines for itself) and from its exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "blockgen/output_walk.h"
#include "config/description_fields.h"
#include "interface/line_analysis.h"
#include "panel/drops.h"
#include "panel/explanation.h"
#include "panel/panel_model.h"
#include "support/library_calls.h"
#include "support/session.h"
#include "text/file_io.h"
#include "text/memory.h"
#include "text/walk_observer.h"

namespace torvix::tool {
namespace {

namespace fs = std::filesystem;

// A small deterministic generator (the same panel on every run).
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  // A number from 0 to n - 1.
  int Roll(int n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
  }
  bool Chance(int percent) { return Roll(100) < percent; }

 private:
  std::uint32_t state_;
};

// One cycle of a generated panel.
struct GeneratedCycle {
  std::string section;  // e.g. "C3" or "MCALL C3"
  int anzp = 0;
};

// The text of a mask: marker, DEF lines, end line, OUTPUT block, each line
// ended by end, written in the ways a hand-edited mask file may hold them.
std::string MaskText(Dice& dice, int i, int version, const std::string& end, int* declared) {
  const std::string n = std::to_string(i);
  std::string text;
  auto line = [&](const std::string& content) { text += content + end; };
  if (dice.Chance(10)) line("; " + std::string(520, 'x'));  // a line over 511 bytes
  if (dice.Chance(10)) line("//M(M" + n + "X/\"another mask's marker\")");
  line(std::string(dice.Chance(20) ? "  " : "") + (dice.Chance(5) ? "//m(M" : "//M(M") + n +
       "/\"Mask " + n + "\"/\"m.bmp\")");
  *declared = 0;
  const int lines = 1 + dice.Roll(3);
  for (int l = 0; l < lines; ++l) {
    std::string def = dice.Chance(10) ? "DEF\t" : (dice.Chance(10) ? "def " : "DEF ");
    const int count = 1 + dice.Roll(3);
    for (int d = 0; d < count; ++d) {
      def += "P" + std::to_string(l) + std::to_string(d);
      if (dice.Chance(20)) def += "(" + std::to_string(dice.Roll(3)) + (dice.Chance(5) ? "" : ")");
      if (dice.Chance(60)) {
        def += dice.Chance(15) ? "\t=" : (dice.Chance(10) ? " =" : "=");
        def += "(R//" + std::to_string(d) + "/\"Value, " + std::to_string(d) + "\")";
      }
      ++*declared;
      if (d + 1 < count) def += dice.Chance(15) ? ",\t" : ", ";
    }
    if (dice.Chance(15)) def += " ;note";
    if (l + 1 < lines && dice.Chance(25)) {
      line(def + ",");  // the next line continues this one
      if (dice.Chance(30)) line("; a comment between");
    } else {
      line(def);
    }
    if (dice.Chance(10)) line("");
  }
  if (dice.Chance(10)) line("DEF " + std::string(600, 'L'));  // a DEF line cut at 511 bytes
  line("//END");
  if (dice.Chance(10)) line("OUTPUT(Z" + n + ")");
  const std::string header =
      "OUTPUT(O" + n + (version != 0 ? "," + std::to_string(version) : "") + ")";
  line(dice.Chance(10) ? "output(o" + n + ")" : header);
  if (dice.Chance(10)) line("; template follows");
  std::string pieces;
  const int parameters = dice.Roll(5);
  for (int p = 0; p < parameters; ++p)
    pieces += std::string(p == 0 ? "" : ",") + (dice.Chance(20) ? "\"\"\"S\"" : "P");
  line("  C" + n + "(" + pieces + ")");
  line("END_OUTPUT");
  return text;
}

// Writes a panel of count cycles below root; returns its cycles.
std::vector<GeneratedCycle> WritePanel(const fs::path& root, int count, std::uint32_t seed) {
  Dice dice(seed);
  fs::remove_all(root);
  for (const char* folder : {"user", "oem", "add_on", "veltra", "kov2", "run", "data/m"})
    fs::create_directories(root / folder);
  auto write = [&](const fs::path& path, const std::string& text) {
    std::ofstream(root / path, std::ios::binary) << text;
  };
  write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=cyc.ini\n");
  write("user/dh.ini", "[DHSTART]\nkovhome=..\\data\n");
  const std::string ends[] = {"\n", "\r\n", "\r"};
  std::string description;
  std::string masks[3];
  std::vector<GeneratedCycle> cycles;
  for (int i = 0; i < count; ++i) {
    const int version = dice.Roll(3);
    const int file = i % 3;
    int declared = 0;
    masks[file] += MaskText(dice, i, version, ends[file], &declared);
    GeneratedCycle cycle;
    cycle.section = (dice.Chance(15) ? "MCALL C" : "C") + std::to_string(i);
    cycle.anzp = declared + (dice.Chance(15) ? 1 : 0) - (dice.Chance(15) ? 1 : 0);
    description += "[" + cycle.section + "]\nMname=M" + std::to_string(i) + "\nDir=m\nDname=m" +
                   std::to_string(file) + ".com\nOutput=O" + std::to_string(i) + "\n" +
                   (version != 0 ? "Version=" + std::to_string(version) + "\n" : "") +
                   "Anzp=" + std::to_string(cycle.anzp) + "\n\n";
    cycles.push_back(cycle);
  }
  write("user/cyc.ini", description);
  for (int file = 0; file < 3; ++file)
    write("data/m/m" + std::to_string(file) + ".com", masks[file]);
  return cycles;
}

// The number of the line of text in which offset lies, counting CR LF and
// LF CR as one line end, as a line reader reads them.
int LineNumber(const char* text, std::size_t offset) {
  int number = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    const char next = text[i + 1];
    if ((next == '\r' || next == '\n') && next != c && i + 1 < offset) ++i;
    ++number;
  }
  return number;
}

// Where the library's walk lands for one call, by line number.
struct LibraryWalk {
  int marker = 0, header = 0, templateLine = 0, count = 0;
  StatusCode status = TORVIX_STATUS_OK;
};

struct WalkSeen {
  const char* text;
  LibraryWalk* walk;
};

void SeeStep(void* context, const WalkReport& report) {
  const WalkSeen& seen = *static_cast<const WalkSeen*>(context);
  const int line = LineNumber(seen.text, static_cast<std::size_t>(report.at - seen.text));
  if (report.step == WalkStep::kMaskMarker) seen.walk->marker = line;
  if (report.step == WalkStep::kHeader && seen.walk->header == 0) seen.walk->header = line;
  if (report.step == WalkStep::kTemplate && seen.walk->templateLine == 0)
    seen.walk->templateLine = line;
}

// The library's walk for callText over the mask text, with the description
// the library reads from the description text.
LibraryWalk WalkOf(const char* descriptionText, const std::string& section, const char* maskText,
                   const std::string& callText) {
  LibraryWalk walk;
  char fields[5][kStringCapacity] = {};
  CycleDescription description{fields[0], fields[1], fields[2], fields[3], fields[4], 0, 0, 0};
  LineAnalysis analysis{};
  EXPECT_EQ(AnalyseCycleLine((section + "()").c_str(), &analysis), TORVIX_STATUS_OK);
  EXPECT_EQ(
      ReadDescriptionFields(descriptionText, "cyc.ini", analysis.cycleName, &description, nullptr),
      TORVIX_STATUS_OK);
  const CallVariant variant = CallVariantOf(callText.c_str() + callText.find('('));
  WalkSeen seen{maskText, &walk};
  WalkObserverScope observer(SeeStep, &seen);
  CallWork work;
  char callLine[kCallLineCapacity] = {};
  walk.status = StartCycleCall(variant, &work, callLine, callText.c_str());
  if (walk.status != TORVIX_STATUS_OK) return walk;
  work.text = maskText;
  walk.status = FinishCycleCall(variant, &work, callLine, &description);
  walk.count = work.defCount;
  return walk;
}

// A file's text as the library reads it.
std::string LibraryText(const fs::path& path) {
  StatusCode status = TORVIX_STATUS_OK;
  char* text = ReadWholeFile(&status, path.string().c_str());
  std::string copy = text != nullptr ? text : "";
  FreeMem(text);
  return copy;
}

// The first line of an explanation's step that matches pattern, its first
// group as a number; -1 when no line does.
int StepNumber(const Explanation& explanation, const std::string& title,
               const std::string& pattern) {
  const std::regex expression(pattern);
  for (const ExplainStep& step : explanation.steps) {
    if (step.title != title) continue;
    for (const std::string& line : step.lines) {
      std::smatch match;
      if (std::regex_search(line, match, expression)) return std::stoi(match[1]);
    }
  }
  return -1;
}

// A line's position in explain's words: "FILE:LINE: " (or "FILE line LINE: ").
const char kPlace[] = R"((?::| line )(\d+): )";

// Expects explain and show to say of line (a call of the cycle of section)
// what the library does with the description text and the mask text.
void ExpectAgreement(const PanelModel& model, TraceSession& trace, const std::string& description,
                     const std::string& mask, const std::string& section, const std::string& line,
                     const std::string& where) {
  const CycleModel* cycle = model.FindCycle(AnalyseLine(section + "()").cycleName);
  ASSERT_NE(cycle, nullptr) << where;
  const LibraryWalk walk =
      WalkOf(description.c_str(), section, mask.c_str(), AnalyseLine(line).callText);
  const Explanation explanation = ExplainLine(model, line, trace);
  // The status and block of the library's conversion.
  const Conversion conversion = ConvertLine(line, nullptr, false);
  EXPECT_EQ(explanation.status, conversion.status) << where;
  EXPECT_EQ(explanation.block, conversion.block) << where;
  if (conversion.status == TORVIX_STATUS_OK) {
    EXPECT_EQ(walk.status, conversion.status) << where;
  }
  // The marker line and the DEF count.
  if (walk.marker == 0) {
    EXPECT_EQ(StepNumber(explanation, "mask", std::string("marker .*") + kPlace), -1) << where;
    return;
  }
  EXPECT_EQ(StepNumber(explanation, "mask", std::string("^marker .*") + kPlace), walk.marker)
      << where;
  EXPECT_EQ(StepNumber(explanation, "mask", R"(^(\d+) DEF variables counted)"), walk.count)
      << where;
  if (line.find("()") != std::string::npos) {
    int counted = 0;
    for (const MaskParameter& parameter : cycle->mask.scan.parameters)
      counted += parameter.counted ? 1 : 0;
    EXPECT_EQ(counted, walk.count) << where << ": show's counted parameters";
  }
  // The header and template lines, where the walk goes past the count.
  if (walk.status == TORVIX_STATUS_DEF_COUNT_MISMATCH) return;
  EXPECT_EQ(StepNumber(explanation, "output block", std::string("^header .*") + kPlace),
            walk.header == 0 ? -1 : walk.header)
      << where;
  EXPECT_EQ(StepNumber(explanation, "output block", std::string("^template .*") + kPlace),
            walk.templateLine == 0 ? -1 : walk.templateLine)
      << where;
}

TEST(ToolAgreesWithLibrary, OnEveryCycleOfGeneratedPanels) {
  const fs::path root = fs::temp_directory_path() / "torvix_tool_agrees";
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const std::vector<GeneratedCycle> cycles = WritePanel(root, 40, seed);
    const WorkingFolder folder(root.string());
    ASSERT_TRUE(folder.ok());
    TraceSession trace(false);
    CleanupAllDllMemory();
    const PanelModel model = ReadPanelModel();
    const std::string description = LibraryText(root / "user/cyc.ini");
    std::string masks[3];
    for (int file = 0; file < 3; ++file)
      masks[file] = LibraryText(root / "data/m" / ("m" + std::to_string(file) + ".com"));
    for (std::size_t i = 0; i < cycles.size(); ++i) {
      const GeneratedCycle& generated = cycles[i];
      std::string values;
      for (int v = 1; v <= generated.anzp; ++v) values += (v > 1 ? "," : "") + std::to_string(v);
      for (const std::string& line :
           {generated.section + "()", generated.section + "(" + values + ")"}) {
        ExpectAgreement(model, trace, description, masks[i % 3], generated.section, line,
                        "seed " + std::to_string(seed) + ": " + line);
      }
    }
  }
  fs::remove_all(root);
}

// The panels of the fuzz target fuzz_panel's seed corpus: an input is
// wizard.ini, cycles.ini, dh.ini, the mask file, a reference file and an NC
// line, split at the fuzz support's separator, as that target splits it.
std::vector<std::string> FuzzPanelParts(const fs::path& seed) {
  std::ifstream in(seed, std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string separator = "\n@@@@\n";
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; parts.size() + 1 < 6 && (at = input.find(separator, start)) != input.npos;
       start = at + separator.size())
    parts.push_back(input.substr(start, at - start));
  parts.push_back(input.substr(start));
  parts.resize(6);
  return parts;
}

TEST(ToolAgreesWithLibrary, OnTheFuzzPanels) {
  const fs::path root = fs::temp_directory_path() / "torvix_tool_fuzz_panels";
  std::vector<fs::path> seeds;
  for (const fs::directory_entry& entry : fs::directory_iterator(TORVIX_FUZZ_PANEL_CORPUS))
    seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty());
  // Each seed as it is and with every blank of its mask and description
  // files made a tab, as a hand edit may leave them.
  for (const fs::path& seed : seeds)
    for (bool tabs : {false, true}) {
      std::vector<std::string> parts = FuzzPanelParts(seed);
      if (tabs)
        for (std::size_t part : {1u, 3u})
          std::replace(parts[part].begin(), parts[part].end(), ' ', '\t');
      fs::remove_all(root);
      for (const char* folder :
           {"user", "oem", "add_on", "veltra", "kov2", "run", "data/masks", "dh/masks"})
        fs::create_directories(root / folder);
      const std::pair<const char*, std::size_t> files[] = {{"user/wizard.ini", 0},
                                                           {"user/cycles.ini", 1},
                                                           {"user/dh.ini", 2},
                                                           {"data/masks/cyc.com", 3},
                                                           {"dh/masks/cyc.com", 3}};
      for (const auto& [path, part] : files)
        std::ofstream(root / path, std::ios::binary) << parts[part];
      const WorkingFolder folder(root.string());
      ASSERT_TRUE(folder.ok());
      TraceSession trace(false);
      CleanupAllDllMemory();
      const PanelModel model = ReadPanelModel();
      const std::string where = seed.filename().string() + (tabs ? " with tabs" : "");
      // The seed's own line: explain's status and block are convert's.
      const Explanation explained = ExplainLine(model, parts[5], trace);
      const Conversion converted = ConvertLine(parts[5], nullptr, false);
      EXPECT_EQ(explained.status, converted.status) << where << ": " << parts[5];
      EXPECT_EQ(explained.block, converted.block) << where << ": " << parts[5];
      // Every cycle, both calls: with a description the library reads, the
      // walk over the mask file it names.
      const std::string description = LibraryText("..\\user\\cycles.ini");
      for (const CycleModel& cycle : model.cycles) {
        char fields[5][kStringCapacity] = {};
        CycleDescription read{fields[0], fields[1], fields[2], fields[3], fields[4], 0, 0, 0};
        const StatusCode status = ReadDescriptionFields(
            description.c_str(), "cycles.ini", cycle.section.lookupName.c_str(), &read, nullptr);
        std::string values;
        for (int v = 1; v <= std::min(read.Anzp, 40); ++v)
          values += (v > 1 ? "," : "") + std::to_string(v);
        for (const std::string& line : {cycle.name() + "()", cycle.name() + "(" + values + ")"}) {
          if (status != TORVIX_STATUS_OK || cycle.section.sourceIndex < 0) {
            const Conversion conversion = ConvertLine(line, nullptr, false);
            EXPECT_EQ(ExplainLine(model, line, trace).status, conversion.status) << where << line;
            continue;
          }
          char maskPath[kMaskPathCapacity] = {};
          const std::string mask =
              BuildMaskPath(maskPath, ReadDataRootValue().c_str(), &read) == TORVIX_STATUS_OK
                  ? LibraryText(maskPath)
                  : "";
          ExpectAgreement(model, trace, description, mask, cycle.name(), line, where + ": " + line);
        }
      }
      CleanupAllDllMemory();
    }
  fs::remove_all(root);
}

// A copy of the example panel in a fresh folder.
fs::path CopyOfExamplePanel(const std::string& name) {
  const fs::path copy = fs::temp_directory_path() / name;
  fs::remove_all(copy);
  fs::copy(TORVIX_EXAMPLE_PANEL, copy, fs::copy_options::recursive);
  return copy;
}

// A tab between a DEF variable's version parenthesis and its "=", as a
// hand edit leaves it in line 11 of the example panel's drilling.com.
TEST(ToolAgreesWithLibrary, OnAPlantedTab) {
  const fs::path copy = CopyOfExamplePanel("torvix_tool_tab");
  const fs::path maskPath = copy / "data/drill/drilling.com";
  std::string mask = LibraryText(maskPath);
  const std::string written = "DEF DP=(R//-3/";
  ASSERT_NE(mask.find(written), std::string::npos);
  mask.replace(mask.find(written), written.size(), "DEF DP(2)\t=(R//-3/");
  std::ofstream(maskPath, std::ios::binary) << mask;
  {
    WorkingFolder folder(copy.string());
    ASSERT_TRUE(folder.ok());
    TraceSession trace(false);
    CleanupAllDllMemory();
    const PanelModel model = ReadPanelModel();
    const std::string description = LibraryText(copy / "oem/cycdrill.ini");
    for (const std::string line : {"DRL21()", "N10 DRL21(1,2,3,4,5)"})
      ExpectAgreement(model, trace, description, mask, "DRL21", line, line);
    CleanupAllDllMemory();
  }
  fs::remove_all(copy);
}

// Where the tool says a description file is listed and which copy of which
// listed file describes a cycle is where the library's list reading and
// description search take them: a line whose key is no INI_ key lists
// nothing, the first listed file with a copy holding the section wins, and
// in it the first copy in search order.  The Mname of the block the library
// builds names the copy it read.
TEST(ToolAgreesWithLibrary, OnWhereDescriptionsAreListedAndTaken) {
  const fs::path root = fs::temp_directory_path() / "torvix_tool_sources";
  fs::remove_all(root);
  for (const char* folder : {"user", "oem", "add_on", "veltra", "kov2", "run", "data/m"})
    fs::create_directories(root / folder);
  auto write = [&](const fs::path& path, const std::string& text) {
    std::ofstream(root / path, std::ios::binary) << text;
  };
  write("user/wizard.ini",
        "[KOV_CycleWizard]\r\nX_1=a.ini\r\n;INI_2=b.ini\r\nINI_1 = \"a.ini\"\r\n");
  write("oem/wizard.ini", "[KOV_CycleWizard]\nINI_1=b.ini\nINI_2=A.INI\n");
  write("user/dh.ini", "[DHSTART]\nkovhome=..\\data\n");
  auto section = [](const std::string& mname) {
    return "[C1]\nMname=" + mname + "\nDir=m\nDname=m.com\nOutput=O\nAnzp=1\n";
  };
  write("user/a.ini", "[C2]\nMname=X\n");
  write("oem/a.ini", "; oem\n\n" + section("MOEM") + "[C3]\n");
  write("add_on/a.ini", section("MADDON"));
  write("user/b.ini", section("MB"));
  std::string mask;
  for (const char* mname : {"MOEM", "MADDON", "MB"})
    mask += std::string("//M(") + mname + "/\"t\")\nDEF P1\n//END\n";
  write("data/m/m.com", mask + "OUTPUT(O)\nC1(P)\nEND_OUTPUT\n");
  {
    const WorkingFolder folder(root.string());
    ASSERT_TRUE(folder.ok());
    CleanupAllDllMemory();
    const PanelModel model = ReadPanelModel();
    ASSERT_EQ(model.config.files.size(), 2u);
    EXPECT_EQ(model.config.files[0].name, "a.ini");
    EXPECT_EQ(model.config.files[0].listedIn, "user\\wizard.ini");
    EXPECT_EQ(model.config.files[0].listedLine, 4) << "the INI_ line, not X_1's";
    EXPECT_EQ(model.config.files[1].listedIn, "oem\\wizard.ini");
    EXPECT_EQ(model.config.files[1].listedLine, 2);
    const CycleModel* cycle = model.FindCycle("C1");
    ASSERT_NE(cycle, nullptr);
    const Conversion conversion = ConvertLine("C1()", nullptr, false);
    ASSERT_EQ(conversion.status, TORVIX_STATUS_OK);
    ASSERT_EQ(conversion.block.rfind(";NCG#MOEM#", 0), 0u) << conversion.block;
    EXPECT_EQ(cycle->section.sourceFile, "oem\\a.ini");
    EXPECT_EQ(cycle->section.sectionLine, 3);
    EXPECT_EQ(cycle->section.sectionText, section("MOEM"));
    EXPECT_EQ(cycle->section.passedCopies, std::vector<std::string>{"user\\a.ini"});
    CleanupAllDllMemory();
  }
  fs::remove_all(root);
}

// What convert's note says the block drops is what the library's call text
// holds behind its value list and leaves out of the block.
struct DropCase {
  const char* line;
  const char* code;  // the NC code the block drops, as the call text holds it
  const char* comment;
  const char* why;
};

const DropCase kDropCases[] = {
    {"N10 DRL21(SIN(30),2)", "", "", "a function call is one value"},
    {"N10 DRL21(\"A;B\") M8", "M8", "", "a \";\" in a string is no comment"},
    {"N10 DRL21(\"A)B\",2) M8", "M8", "", "a \")\" in a string closes nothing"},
    {"N10 DRL21(1,2) M8 ;cool", "M8", ";cool", "code, then a comment"},
    {"N10 DRL21(1,2 ;open) M8", "", ";open) M8", "a comment before the close"},
    {"N10 MCALL DRL21(1) M8", "M8", "", "a modal call"},
};

TEST(ToolAgreesWithLibrary, OnWhatTheBlockDrops) {
  const fs::path copy = CopyOfExamplePanel("torvix_tool_drops");
  {
    WorkingFolder folder(copy.string());
    ASSERT_TRUE(folder.ok());
    for (const DropCase& row : kDropCases) {
      CleanupAllDllMemory();
      const Conversion conversion = ConvertLine(row.line, nullptr, false);
      const DroppedText dropped = FindDropped(row.line, conversion.block);
      EXPECT_EQ(dropped.code, row.code) << row.why;
      EXPECT_EQ(dropped.comment, row.comment) << row.why;
      // The block holds no code that the note says it drops.
      if (!dropped.code.empty()) {
        EXPECT_EQ(conversion.block.find(dropped.code), std::string::npos) << row.why;
      }
    }
    CleanupAllDllMemory();
  }
  fs::remove_all(copy);
}

}  // namespace
}  // namespace torvix::tool
