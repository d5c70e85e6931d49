// Reading the panel model: the configuration, each cycle's description keys
// and mask, and the findings; the conversions come from the library.
#include "panel/panel_model.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "file_text.h"
#include "library_calls.h"

namespace torvix::tool {

const char* const kDescriptionKeys[kDescriptionKeyCount] = {
    "String", "Mname", "Dir", "Dname", "Output", "Version", "Anzp", "Code_typ"};

namespace {

// Trace texts of the library that say why a conversion failed.
const char* const kDiagnosisMarks[] = {"ERROR:", "nicht gefunden", "Fehlerhaft"};
// The trace line that opens a conversion's status, already shown otherwise.
constexpr const char* kTraceStatusLine = "Umsezen";

// Longest input line the library takes; a longer value call is written
// with the shortest values instead.
constexpr std::size_t kLineLimit = 511;
// Most values a value call is given: any call with more is longer than the
// library takes, so more would not change its result.
constexpr int kMostValues = 1000;

// The key that a cycle without a description has.
const DescriptionKey kMissingKey;

// The eight keys of cycle's description, each with its value and line.
std::vector<DescriptionKey> ReadKeys(const PanelConfig& config, const CycleSection& cycle) {
  std::vector<DescriptionKey> keys;
  const std::string* text = SourceText(config, cycle);
  if (text == nullptr) return keys;
  for (const char* name : kDescriptionKeys) {
    DescriptionKey key;
    key.name = name;
    key.found = ReadIniText(*text, cycle.lookupName, name, &key.value) == TORVIX_STATUS_OK;
    if (!key.found) key.value.clear();
    key.line = KeyLine(*text, cycle.lookupName, name);
    keys.push_back(key);
  }
  return keys;
}

// The cycle's mask-definition file, read as the library reads it, and the
// library's walk over it (as for a call without values).
MaskModel ReadMask(const PanelConfig& config, const CycleModel& cycle) {
  MaskModel mask;
  const std::string& dir = cycle.Value("Dir");
  const std::string& dname = cycle.Value("Dname");
  mask.path = dir.empty() || dname.empty()
                  ? "-"
                  : EffectiveDataRoot(config.dataRoot.root) + "\\" + dir + "\\" + dname;
  // Step: the text as the library reads it; why it has none, in words.
  mask.readable = mask.path != "-" && ReadLibraryText(mask.path, &mask.text);
  std::string ignored;
  if (mask.path == "-") {
    mask.reason = "is not named";
  } else if (!mask.readable && ReadFileText(mask.path, &ignored, &mask.reason)) {
    mask.reason = "is empty";
  } else if (!mask.readable) {
    mask.reason = "cannot be read (" + mask.reason + ")";
  }
  if (!mask.readable) return mask;
  MaskRequest request;
  request.mname = cycle.Value("Mname");
  request.output = cycle.Value("Output");
  request.version = std::atoi(cycle.Value("Version").c_str());
  request.cycleName = cycle.section.lookupName;
  mask.scan = ScanMaskText(mask.text, request);
  request.withValues = true;
  mask.valueScan = ScanMaskText(mask.text, request);
  return mask;
}

// The findings about the panel as a whole, and the UTF-8 findings of every
// file the library reads (each mask-definition file once).
std::vector<Finding> PanelFindings(const PanelModel& model) {
  const PanelConfig& config = model.config;
  std::vector<Finding> findings = ListFindings(config);
  for (const Finding& finding : PanelCommentFindings(config)) findings.push_back(finding);
  auto addUtf8 = [&findings](const std::string& shown, const std::string& text) {
    for (const Finding& finding : Utf8Findings(shown, text)) findings.push_back(finding);
  };
  for (const FolderFile& file : config.wizardFiles) addUtf8(file.shown, file.text);
  for (const FolderFile& file : config.dhFiles) addUtf8(file.shown, file.text);
  for (const ListedFile& file : config.files) {
    for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
      addUtf8(ShownPath(file.folders[copy], file.name), file.texts[copy]);
    }
  }
  std::set<std::string> masks;
  for (const CycleModel& cycle : model.cycles) {
    if (cycle.mask.readable && masks.insert(cycle.mask.path).second) {
      addUtf8(cycle.mask.path, cycle.mask.text);
    }
  }
  return findings;
}

// The string flags of the parameters of the block's call line: "" is the
// empty value of a string parameter.
std::vector<bool> BlockStringValues(const std::string& block) {
  std::vector<std::string> lines;
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<bool> strings;
  if (lines.size() < 2) return strings;
  const std::string& call = lines[lines.size() - 2];
  const std::size_t open = call.find('(');
  if (open == std::string::npos) return strings;
  for (const std::string& value : SplitValues(call.substr(open + 1))) {
    strings.push_back(value == "\"\"");
  }
  return strings;
}

// NAME(1,2,...) with count values, a quoted one ("S3") for every string
// parameter; with the shortest values when that line is too long.
std::string ValueLine(const std::string& name, int count, const std::vector<bool>& strings) {
  for (bool shortest : {false, true}) {
    std::string line = name + "(";
    for (int i = 1; i <= count; ++i) {
      const std::string number = shortest ? "1" : std::to_string(i);
      const bool quoted = static_cast<std::size_t>(i) <= strings.size() && strings[i - 1];
      if (i > 1) line += ",";
      line += quoted ? "\"S" + number + "\"" : number;
    }
    line += ")";
    if (line.size() <= kLineLimit || shortest) return line;
  }
  return "";
}

// One conversion: the line, its status, its block and, for a failure, the
// library's trace lines about it.
ConversionCheck RunConversion(const std::string& line, TraceSession& trace) {
  ConversionCheck check;
  check.run = true;
  check.line = line;
  const Conversion conversion = ConvertLine(line, nullptr, false);
  trace.Collect(line);
  check.status = conversion.status;
  check.block = conversion.block;
  if (check.status != TORVIX_STATUS_OK) check.diagnosis = LibraryDiagnosis(line, trace);
  return check;
}

}  // namespace

const DescriptionKey& CycleModel::Key(const std::string& name) const {
  for (const DescriptionKey& key : keys) {
    if (key.name == name) return key;
  }
  return kMissingKey;
}

std::string CycleModel::KeyPlace(const std::string& name) const {
  const int line = Key(name).line;
  return section.sourceFile + " line " + std::to_string(line == 0 ? section.sectionLine : line);
}

int PanelModel::Failures() const {
  return static_cast<int>(std::count_if(cycles.begin(), cycles.end(), [](const CycleModel& cycle) {
    return cycle.status != TORVIX_STATUS_OK;
  }));
}

int PanelModel::FindingCount() const {
  std::size_t count = findings.size();
  for (const CycleModel& cycle : cycles) count += cycle.findings.size();
  return static_cast<int>(count);
}

const CycleModel* PanelModel::FindCycle(const std::string& name) const {
  for (const CycleModel& cycle : cycles) {
    if (EqualNoCase(cycle.section.lookupName, name)) return &cycle;
  }
  return nullptr;
}

PanelModel ReadPanelModel() {
  PanelModel model;
  model.config = ReadPanelConfig();
  for (const CycleSection& section : model.config.cycles) {
    CycleModel cycle;
    cycle.section = section;
    cycle.keys = ReadKeys(model.config, section);
    cycle.mask = ReadMask(model.config, cycle);
    cycle.findings = CycleFindings(model.config, section, cycle.mask.path, cycle.mask.scan);
    model.cycles.push_back(cycle);
  }
  model.findings = PanelFindings(model);
  return model;
}

void ConvertCycles(PanelModel* model, TraceSession& trace) {
  CleanupAllDllMemory();
  for (CycleModel& cycle : model->cycles) {
    cycle.empty = RunConversion(cycle.section.line, trace);
    const int anzp = std::atoi(cycle.Value("Anzp").c_str());
    if (anzp > 0) {
      const std::vector<bool> strings = cycle.empty.status == TORVIX_STATUS_OK
                                            ? BlockStringValues(cycle.empty.block)
                                            : cycle.mask.scan.stringPieces;
      cycle.values =
          RunConversion(ValueLine(cycle.name(), std::min(anzp, kMostValues), strings), trace);
    }
    cycle.status =
        cycle.empty.status != TORVIX_STATUS_OK ? cycle.empty.status : cycle.values.status;
    for (auto [conversion, withValues] : {std::pair{&cycle.empty, false}, {&cycle.values, true}}) {
      if (conversion->run && conversion->status != TORVIX_STATUS_OK) {
        conversion->fix =
            FixFor(*model, cycle, conversion->status, withValues, conversion->diagnosis);
      }
    }
    cycle.fix = cycle.empty.status != TORVIX_STATUS_OK ? cycle.empty.fix : cycle.values.fix;
  }
  CleanupAllDllMemory();
  model->converted = true;
}

std::vector<std::string> LibraryDiagnosis(const std::string& line, TraceSession& trace) {
  std::vector<std::string> lines;
  TraceSession probe(!trace.enabled());
  TraceSession& session = trace.enabled() ? trace : probe;
  ConvertLine(line, nullptr, false);
  std::istringstream text(session.Current());
  std::string traceLine;
  while (std::getline(text, traceLine)) {
    if (traceLine.rfind(kTraceStatusLine, 0) == 0) continue;
    for (const char* mark : kDiagnosisMarks) {
      if (traceLine.find(mark) != std::string::npos) {
        lines.push_back(traceLine);
        break;
      }
    }
  }
  return lines;
}

std::string DataRootText(const PanelConfig& config) {
  const DataRootSource& source = config.dataRoot;
  if (source.decidedBy < 0) {
    return "no dh.ini in user, oem, add_on, veltra or kov2 (or only empty ones): the library "
           "looks for the mask-definition files below ..\\dh";
  }
  const std::string where = config.dhFiles[source.decidedBy].shown + " line ";
  if (source.status == TORVIX_STATUS_OK) {
    return source.root + " (kovhome in " + where + std::to_string(source.line) + ")";
  }
  if (source.status == TORVIX_STATUS_NOT_FOUND) {
    return "none: " + config.dhFiles[source.decidedBy].shown +
           ", the last dh.ini the library reads, has no [DHSTART] section, so every conversion "
           "fails with 2001; add [DHSTART] with kovhome=FOLDER";
  }
  return "none: [DHSTART] of " + where + std::to_string(source.line) +
         " has no usable kovhome line, so every conversion fails with " +
         std::to_string(source.status) + "; add kovhome=FOLDER";
}

}  // namespace torvix::tool
