// Reading the panel model: the configuration, each cycle's description keys
// and mask, and the findings; the conversions come from the library.
#include "panel/panel_model.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "blockgen/output_walk.h"
#include "interface/line_analysis.h"
#include "panel/reference_check.h"
#include "support/file_text.h"
#include "support/library_calls.h"
#include "support/session.h"
#include "support/status_text.h"
#include "support/tool_platform.h"
#include "text/text_ops.h"

namespace torvix::tool {

namespace {

// Trace texts of the library that say why a conversion failed.
const char* const kDiagnosisMarks[] = {"ERROR:", "nicht gefunden", "Fehlerhaft"};
// The trace line that opens a conversion's status, already shown otherwise.
constexpr const char* kTraceStatusLine = "Umsezen";

// Longest input line the library takes; a longer value call is written
// with the shortest values instead.
constexpr std::size_t kLineLimit = kLineCapacity - 1;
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
  const std::vector<int> lines = DescriptionKeyLines(cycle, kDescriptionKeys, kDescriptionKeyCount);
  for (const char* const& name : kDescriptionKeys) {
    DescriptionKey key;
    key.name = name;
    key.found = ReadIniText(*text, cycle.lookupName, name, &key.value) == TORVIX_STATUS_OK;
    if (!key.found) key.value.clear();
    key.line = lines[&name - kDescriptionKeys];
    keys.push_back(key);
  }
  return keys;
}

// A mask-definition file as read once for all the cycles that name it.
struct MaskFile {
  bool readable = false;
  std::string reason;
  std::shared_ptr<const MaskText> text;
};
using MaskFiles = std::map<std::string, MaskFile>;

// The cycle's mask-definition file, read as the library reads it (once per
// path, kept in files), and the library's walk over it both ways.
// The mask-definition file that Dir and Dname name: *path as the library
// forms it ("-" unnamed), *fits false for a path it cannot hold (which names
// no file it can open); returns its key in MaskFiles (a path cut to fit is
// kept apart from the same text of a path that fits).
std::string MaskKey(const PanelConfig& config, std::string dir, std::string dname,
                    std::string* path, bool* fits) {
  char built[kMaskPathCapacity] = {};
  CycleDescription description{nullptr, nullptr, &dir[0], &dname[0], nullptr, 0, 0, 0};
  *fits = BuildMaskPath(built, config.dataRoot.root.c_str(), &description) == STATUS_OK;
  *path = dir.empty() || dname.empty() ? "-" : built;
  return (*fits ? "" : "cut:") + *path;
}

MaskModel ReadMask(const PanelConfig& config, const CycleModel& cycle, MaskFiles* files) {
  MaskModel mask;
  // Step: the path as the library forms it.
  bool pathFits = false;
  const std::string key =
      MaskKey(config, cycle.Value("Dir"), cycle.Value("Dname"), &mask.path, &pathFits);
  // Step: the text as the library reads it; why it has none, in words.
  const auto [found, first] = files->insert({key, MaskFile()});
  MaskFile& file = found->second;
  if (first) {
    std::string text;
    file.readable = mask.path != "-" && pathFits && ReadLibraryText(mask.path, &text);
    std::string ignored;
    if (mask.path == "-") {
      file.reason = "is not named";
    } else if (!pathFits) {
      file.reason = "names a path over " + std::to_string(kMaskPathCapacity - 1) +
                    " characters, which the library cannot open";
    } else if (!file.readable && ReadFileText(mask.path, &ignored, &file.reason)) {
      file.reason = "is empty";
    } else if (!file.readable) {
      file.reason = "cannot be read (" + file.reason + ")";
    }
    if (file.readable) file.text = std::make_shared<const MaskText>(IndexMaskText(text));
  }
  mask.readable = file.readable;
  mask.reason = file.reason;
  if (!mask.readable) return mask;
  mask.file = file.text;
  mask.request.mname = cycle.Value("Mname");
  mask.request.output = cycle.Value("Output");
  // Version and Anzp as the library's description reading takes them.
  mask.request.version = DecimalValue(cycle.Value("Version").c_str());
  mask.request.anzp = DecimalValue(cycle.Value("Anzp").c_str());
  mask.request.cycleName = cycle.section.lookupName;
  mask.request.callText = AnalyseLine(cycle.section.line).callText;
  mask.scan = ScanMaskLines(*file.text, mask.request);
  return mask;
}

// The findings about the panel as a whole, and the UTF-8 findings of every
// file the library reads (each mask-definition file once).
std::vector<Finding> PanelFindings(const PanelModel& model, const MaskFiles& maskFiles) {
  const PanelConfig& config = model.config;
  std::vector<Finding> findings = ListFindings(config);
  for (const Finding& finding : PanelCommentFindings(config)) findings.push_back(finding);
  auto addUtf8 = [&findings](const std::string& shown, const std::string& text) {
    for (const Finding& finding : Utf8Findings(shown, text)) findings.push_back(finding);
  };
  for (const FolderFile& file : config.wizardFiles) addUtf8(PanelFile(file.shown), file.text);
  for (const FolderFile& file : config.dhFiles) addUtf8(PanelFile(file.shown), file.text);
  for (const ListedFile& file : config.files) {
    for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
      addUtf8(PanelFile(ShownPath(file.folders[copy], file.name)), file.texts[copy]);
    }
  }
  for (const Finding& finding : DuplicateSectionFindings(config)) findings.push_back(finding);
  // Step: a data root that fails every conversion, or that names no
  // existing folder, is said once.
  const DataRootSource& root = config.dataRoot;
  const std::string missing = MissingDataRootText(config);
  if (root.status != TORVIX_STATUS_OK || !missing.empty()) {
    // The data root line's "none: ..." says, as a finding, what is missing.
    std::string text = missing.empty() ? DataRootText(config) : missing;
    if (text.compare(0, 6, "none: ") == 0) text = "no data root: " + text.substr(6);
    const std::string file =
        root.decidedBy < 0 ? "" : PanelFile(config.dhFiles[root.decidedBy].shown);
    findings.insert(findings.begin(), {"T108",
                                       file,
                                       root.decidedBy < 0 ? 0 : root.line,
                                       root.decidedBy < 0 ? 0 : 1,
                                       "",
                                       text,
                                       {}});
  }
  std::set<std::string> masks;
  for (const CycleModel& cycle : model.cycles) {
    if (!cycle.mask.readable || !masks.insert(cycle.mask.path).second) continue;
    const auto file = maskFiles.find(cycle.mask.path);
    if (file != maskFiles.end() && file->second.text != nullptr)
      addUtf8(cycle.mask.path, file->second.text->text);
  }
  return findings;
}

// The sections of the listed files whose name stands in more than one of
// them, or twice in one copy (see PanelModel::repeatedSections).
std::map<std::string, std::vector<HeaderPlace>> RepeatedSections(const PanelConfig& config) {
  struct Header {
    std::string name;
    int file;
    int copy;
    int line;
  };
  std::vector<Header> all;
  for (std::size_t file = 0; file < config.files.size(); ++file) {
    const ListedFile& listed = config.files[file];
    for (std::size_t copy = 0; copy < listed.texts.size(); ++copy) {
      for (SectionHeader& header : SectionHeaders(listed.texts[copy])) {
        if (header.name.empty()) continue;
        all.push_back(
            {std::move(header.name), static_cast<int>(file), static_cast<int>(copy), header.line});
      }
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Header& a, const Header& b) { return a.name < b.name; });
  std::map<std::string, std::vector<HeaderPlace>> repeated;
  for (std::size_t from = 0, to = 0; from < all.size(); from = to) {
    // Step: another file, or one copy twice, counts.
    bool counts = false;
    std::set<std::pair<int, int>> copies{{all[from].file, all[from].copy}};
    for (to = from + 1; to < all.size() && all[to].name == all[from].name; ++to) {
      counts = counts || all[to].file != all[from].file ||
               !copies.insert({all[to].file, all[to].copy}).second;
    }
    if (!counts) continue;
    std::vector<HeaderPlace>& places = repeated[all[from].name];
    for (std::size_t i = from; i < to; ++i) {
      const ListedFile& listed = config.files[static_cast<std::size_t>(all[i].file)];
      places.push_back(
          {all[i].file, all[i].copy,
           ShownPath(listed.folders[static_cast<std::size_t>(all[i].copy)], listed.name),
           all[i].line});
    }
  }
  return repeated;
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

// The records of reference generation, by the upper-case name of their
// call line: the library writes the reference file into the run's own
// folder (never into the panel), and it is read back and removed.  Empty
// when the library wrote none.
std::map<std::string, ReferenceRecord> GeneratedRecords(TraceSession& trace) {
  std::map<std::string, ReferenceRecord> records;
  std::error_code error;
  const std::filesystem::path file = RunFile("reference.dat");
  if (file.empty()) return records;
  const StatusCode status = GenerateReference(AnsiPath(file));
  trace.Collect("reference generation");
  std::string text;
  if (status == TORVIX_STATUS_OK && ReadFileText(AnsiPath(file), &text)) {
    for (ReferenceRecord& record : ReadReferenceRecords(text)) {
      if (record.lines.empty()) continue;
      const std::string& call = record.entry == 0 || record.lines.size() < 2
                                    ? record.lines.front()
                                    : record.lines[record.lines.size() - 2];
      records.emplace(Upper(Trim(call.substr(0, call.find('(')))), std::move(record));
    }
  }
  std::filesystem::remove(file, error);
  CleanupAllDllMemory();
  return records;
}

// The finding of a failed conversion: its rule, the fix's position and
// text, the library's trace lines as notes.
Finding FailureFinding(const CycleModel& cycle, const ConversionCheck& conversion) {
  const StatusText& status = DescribeStatus(conversion.status);
  Finding finding{
      ConversionRule(conversion.status),
      conversion.fix.file,
      conversion.fix.line,
      conversion.fix.column,
      cycle.name(),
      std::to_string(conversion.status) + " " + status.name + ": " + conversion.fix.text,
      conversion.diagnosis};
  finding.fix = conversion.fix.text;
  return finding;
}

// The lines of a trace text that say why a conversion failed.
std::vector<std::string> DiagnosisLines(const std::string& traceText) {
  std::vector<std::string> lines;
  std::istringstream text(traceText);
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

// One conversion: the line, its status and its block.  traced: with the
// library's trace on, so that a failure brings the library's own trace lines
// about it from the same conversion (for a line that is expected to fail;
// without a reference file the trace changes no result).
ConversionCheck RunConversion(const std::string& line, TraceSession& trace, bool traced) {
  ConversionCheck check;
  check.run = true;
  check.line = line;
  TraceSession probe(traced && !trace.enabled());
  const Conversion conversion = ConvertLine(line, nullptr, false);
  check.status = conversion.status;
  check.block = conversion.block;
  check.iEntry = check.status == TORVIX_STATUS_OK ? conversion.iEntry : 0;
  if (traced && check.status != TORVIX_STATUS_OK) {
    check.diagnosis = DiagnosisLines((trace.enabled() ? trace : probe).Current());
  }
  trace.Collect(line);
  return check;
}

}  // namespace

const std::string& MaskModel::text() const {
  static const std::string none;
  return file == nullptr ? none : file->text;
}

MaskScan MaskModel::ValueScan(const std::string& callText) const {
  if (file == nullptr) return MaskScan();
  MaskRequest values = request;
  values.callText = callText.empty() ? request.cycleName + "(1)" : callText;
  return ScanMaskLines(*file, values);
}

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

std::vector<const Finding*> PanelModel::AllFindings() const {
  std::vector<const Finding*> all;
  for (const Finding& finding : findings) all.push_back(&finding);
  for (const CycleModel& cycle : cycles) {
    for (const Finding& finding : cycle.findings) all.push_back(&finding);
  }
  return all;
}

const Fix& CycleModel::FirstFix() const {
  return empty.status != TORVIX_STATUS_OK ? empty.fix : values.fix;
}

const CycleModel* PanelModel::FindCycle(const std::string& name) const {
  const auto found = byName.find(Upper(name));
  return found == byName.end() ? nullptr : &cycles[found->second];
}

namespace {

// The model of the cycle of section, its mask file read once for all the
// cycles that name it (kept in masks).
CycleModel ReadCycle(const PanelConfig& config, CycleSection section, MaskFiles* masks) {
  CycleModel cycle;
  cycle.section = std::move(section);
  cycle.keys = ReadKeys(config, cycle.section);
  cycle.mask = ReadMask(config, cycle, masks);
  cycle.findings =
      CycleFindings(config, cycle.section, cycle.keys, cycle.mask.path, cycle.mask.scan);
  return cycle;
}

// Adds cycle to the model's cycles and to its names.
void AddCycle(PanelModel* model, CycleModel cycle) {
  model->byName.insert({Upper(cycle.section.lookupName), model->cycles.size()});
  model->cycles.push_back(std::move(cycle));
}

}  // namespace

PanelModel ReadPanelModel() {
  PanelModel model;
  model.config = ReadPanelConfig();
  model.repeatedSections = RepeatedSections(model.config);
  // The sections move into the cycles' models.
  std::vector<CycleSection> sections = std::move(model.config.cycles);
  model.config.cycles.clear();
  MaskFiles masks;
  model.cycles.reserve(sections.size());
  for (CycleSection& section : sections)
    AddCycle(&model, ReadCycle(model.config, std::move(section), &masks));
  std::vector<CycleSection>().swap(sections);
  model.findings = PanelFindings(model, masks);
  return model;
}

namespace {

// Converts cycle both ways through the library (NAME() from reference
// generation's records where it converted there) and puts a finding at the
// place to fix before its other findings for each failure.
void ConvertCycle(const PanelModel& model, CycleModel* cycle,
                  std::map<std::string, ReferenceRecord>* generated, TraceSession& trace) {
  // Step 1: NAME() as reference generation converted it (the record is
  // used up: a second section of the same name is converted itself); a
  // cycle that failed there is converted once more, traced, for its status
  // and the library's lines about it.
  const auto record = generated->find(Upper(cycle->name()));
  if (record != generated->end() && record->second.entry != 0) {
    cycle->empty.run = true;
    cycle->empty.line = cycle->section.line;
    cycle->empty.iEntry = record->second.entry;
    for (const std::string& line : record->second.lines) cycle->empty.block += line + "\n";
    generated->erase(record);
  } else {
    cycle->empty = RunConversion(cycle->section.line, trace, true);
  }
  // Step 2: the call with Anzp values, as a panel makes it.
  const int anzp = std::atoi(cycle->Value("Anzp").c_str());
  if (anzp > 0) {
    const std::vector<bool> strings = cycle->empty.status == TORVIX_STATUS_OK
                                          ? BlockStringValues(cycle->empty.block)
                                          : cycle->mask.scan.stringPieces;
    cycle->values =
        RunConversion(ValueLine(cycle->name(), std::min(anzp, kMostValues), strings), trace, false);
  }
  cycle->status =
      cycle->empty.status != TORVIX_STATUS_OK ? cycle->empty.status : cycle->values.status;
  std::vector<Finding> failures;
  for (auto [conversion, withValues] : {std::pair{&cycle->empty, false}, {&cycle->values, true}}) {
    if (!conversion->run || conversion->status == TORVIX_STATUS_OK) continue;
    conversion->fix = FixFor(model, *cycle, conversion->status, withValues, conversion->diagnosis);
    Finding failure = FailureFinding(*cycle, *conversion);
    // Step: both conversions failing alike are one finding; the library's
    // lines are asked for only for a finding that is reported.
    if (!failures.empty() && failures.front().text == failure.text) continue;
    if (withValues) {
      conversion->diagnosis = LibraryDiagnosis(conversion->line, trace);
      failure.notes = conversion->diagnosis;
    }
    failures.push_back(failure);
  }
  cycle->findings.insert(cycle->findings.begin(), failures.begin(), failures.end());
}

// Releases what check's report does not show of a converted cycle: its
// keys, its mask's text and walk (the marker line stays), its section's
// text and its blocks (keepBlock: the block of NAME(), which a comparison
// with a reference file needs).
void KeepReportParts(CycleModel* cycle, bool keepBlock) {
  std::vector<DescriptionKey>().swap(cycle->keys);
  std::string().swap(cycle->section.sectionText);
  const int markerLine = cycle->mask.scan.markerLine;
  cycle->mask.file.reset();
  cycle->mask.request = MaskRequest();
  cycle->mask.scan = MaskScan();
  cycle->mask.scan.markerLine = markerLine;
  for (ConversionCheck* conversion : {&cycle->empty, &cycle->values}) {
    if (conversion != &cycle->empty || !keepBlock) std::string().swap(conversion->block);
    std::vector<std::string>().swap(conversion->diagnosis);
  }
}

}  // namespace

PanelModel ReadPanelModelEach(const std::function<void(const CycleModel&)>& visit) {
  PanelModel model;
  model.config = ReadPanelConfig();
  model.repeatedSections = RepeatedSections(model.config);
  MaskFiles masks;
  for (CycleSection& section : model.config.cycles)
    visit(ReadCycle(model.config, std::move(section), &masks));
  std::vector<CycleSection>().swap(model.config.cycles);
  return model;
}

PanelModel ReadPanelModelOf(const std::set<std::string>& names,
                            std::vector<std::string>* allNames) {
  PanelModel model;
  model.config = ReadPanelConfig();
  model.repeatedSections = RepeatedSections(model.config);
  MaskFiles masks;
  for (CycleSection& section : model.config.cycles) {
    if (allNames != nullptr) allNames->push_back(section.name);
    if (names.count(Upper(section.lookupName)) == 0) continue;
    AddCycle(&model, ReadCycle(model.config, std::move(section), &masks));
  }
  std::vector<CycleSection>().swap(model.config.cycles);
  model.findings = PanelFindings(model, masks);
  return model;
}

void ConvertCycles(PanelModel* model, TraceSession& trace, const Progress& progress) {
  CleanupAllDllMemory();
  std::map<std::string, ReferenceRecord> generated = GeneratedRecords(trace);
  for (CycleModel& cycle : model->cycles) {
    ConvertCycle(*model, &cycle, &generated, trace);
    if (progress)
      progress(static_cast<std::size_t>(&cycle - &model->cycles.front()) + 1, model->cycles.size());
  }
  CleanupAllDllMemory();
}

PanelModel CheckPanelModel(TraceSession& trace, const Progress& progress, bool keepBlocks) {
  PanelModel model;
  model.config = ReadPanelConfig();
  // A panel without a wizard.ini is not converted (check stops there).
  if (model.config.wizardFiles.empty()) return model;
  model.repeatedSections = RepeatedSections(model.config);
  // The sections move into the cycles' models one by one.
  std::deque<CycleSection> sections(std::make_move_iterator(model.config.cycles.begin()),
                                    std::make_move_iterator(model.config.cycles.end()));
  std::vector<CycleSection>().swap(model.config.cycles);
  const std::size_t total = sections.size();
  CleanupAllDllMemory();
  std::map<std::string, ReferenceRecord> generated = GeneratedRecords(trace);
  MaskFiles masks;
  model.cycles.reserve(total);
  while (!sections.empty()) {
    AddCycle(&model, ReadCycle(model.config, std::move(sections.front()), &masks));
    sections.pop_front();
    CycleModel& cycle = model.cycles.back();
    ConvertCycle(model, &cycle, &generated, trace);
    KeepReportParts(&cycle, keepBlocks);
    if (progress) progress(model.cycles.size(), total);
  }
  CleanupAllDllMemory();
  model.findings = PanelFindings(model, masks);
  return model;
}

std::vector<std::string> LibraryDiagnosis(const std::string& line, TraceSession& trace) {
  TraceSession probe(!trace.enabled());
  TraceSession& session = trace.enabled() ? trace : probe;
  ConvertLine(line, nullptr, false);
  return DiagnosisLines(session.Current());
}

std::string DataRootText(const PanelConfig& config) {
  const DataRootSource& source = config.dataRoot;
  const std::string missing = MissingDataRootText(config).empty() ? "" : ", which does not exist";
  if (source.decidedBy < 0) {
    return "no dh.ini in user, oem, add_on, veltra or kov2 (or only empty ones): the library "
           "looks for the mask-definition files below ..\\dh" +
           missing;
  }
  const std::string where = config.dhFiles[source.decidedBy].shown + " line ";
  if (source.status == TORVIX_STATUS_OK) {
    return source.root + " (kovhome in " + where + std::to_string(source.line) + ")" + missing;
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

std::string MissingDataRootText(const PanelConfig& config) {
  const DataRootSource& source = config.dataRoot;
  if (source.status != TORVIX_STATUS_OK) return "";
  const std::string root = EffectiveDataRoot(source.root);
  std::error_code error;
  if (std::filesystem::is_directory(PortablePath(root), error)) return "";
  if (source.decidedBy < 0) {
    return "no dh.ini gives a data root, and the folder ..\\dh that the library then uses does "
           "not exist, so no mask-definition file is found; add a dh.ini with [DHSTART] and "
           "kovhome=FOLDER";
  }
  return "the data root " + root + " (kovhome in " + config.dhFiles[source.decidedBy].shown +
         " line " + std::to_string(source.line) +
         ") does not exist, so no mask-definition file is found; correct kovhome or create the "
         "folder";
}

}  // namespace torvix::tool
