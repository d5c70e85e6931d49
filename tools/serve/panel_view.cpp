// The workbench's view of the panel model: each member of the API's JSON
// comes from one field of the model; nothing here reads a panel file.
#include "panel_view.h"

#include <algorithm>
#include <map>
#include <set>

#include "panel/drops.h"
#include "panel/explanation.h"
#include "panel/panel_model.h"
#include "support/file_text.h"
#include "support/library_calls.h"
#include "support/status_text.h"
#include "support/tool_platform.h"
#include "text/value_list.h"
#include "web_text.h"

namespace torvix::tool {
namespace {

using nlohmann::json;

// The path of a file of the panel as the page shows it: "/" between
// folders, relative to the panel ("oem/cycdrill.ini", "data/drill/drilling.com"
// for the library's "..\data\drill\drilling.com" seen from the run folder).
std::string PanelPath(const std::string& file) {
  std::string path = PortablePath(file);
  if (path.rfind("../", 0) == 0) path.erase(0, 3);
  return path;
}

// "FILE:LINE" of a position in a panel file, or null without a line.
json Position(const std::string& file, int line) {
  if (file.empty() || file == "-" || line == 0) return nullptr;
  return JsonText(PanelPath(file) + ":" + std::to_string(line));
}

// A text of the model, or null when it is empty.
json TextOrNull(const std::string& text) { return text.empty() ? json(nullptr) : JsonText(text); }

// The ids of the files the page may show, by their path as positions show
// it (PanelPath).
using FileIds = std::map<std::string, int>;

// {"file": ID, "line": LINE} of a position in a panel file, or null without
// a line or an id.
json SourcePlace(const FileIds& ids, const std::string& file, int line) {
  if (file.empty() || file == "-" || line == 0) return nullptr;
  const auto found = ids.find(PanelPath(file));
  if (found == ids.end()) return nullptr;
  return {{"file", found->second}, {"line", line}};
}

// Longest file text the source view sends.
constexpr std::size_t kSourceLimit = 4 * 1024 * 1024;
// Longest line of the source view: the library's line reader cuts none
// that short, so every line is shown whole.
constexpr std::size_t kSourceLineLimit = kSourceLimit;

// What the declaration's initialiser tells a configurer: its type, default
// and help text, as in =(R//10/"Retraction plane") - the pieces between
// "/" outside double quotes: type, limits, default, help.  The library
// itself reads no initialiser; this is for the form's labels only.  Null
// members when the initialiser has no such piece.
json DeclarationHelp(const std::string& initialiser) {
  json help = {{"type", nullptr}, {"default", nullptr}, {"help", nullptr}};
  std::string text = Trim(initialiser);
  if (text.rfind("=(", 0) != 0) return help;
  text = text.substr(2);
  if (!text.empty() && text.back() == ')') text.pop_back();
  std::vector<std::string> pieces(1);
  bool inString = false;
  for (char c : text) {
    if (c == '"') inString = !inString;
    if (c == '/' && !inString) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  // Step: a quoted help text loses its quotes.
  auto piece = [&pieces](std::size_t index) {
    std::string value = index < pieces.size() ? Trim(pieces[index]) : "";
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return TextOrNull(value);
  };
  help["type"] = piece(0);
  help["default"] = piece(2);
  help["help"] = piece(3);
  return help;
}

// Why value (one field of a cycle's form) would not stay one value of the
// call, by the library's own value rules; "" when it stays one.  The
// value is taken as the library takes the call's values: compacted
// (blanks and a ";" comment out, strings kept), then read as a list.
std::string ValueProblem(const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) return "holds a line end";
  // Step 1: a ";" outside a string starts a comment: a separator behind the
  // value does not survive the compaction then.
  std::string probe = value + ",";
  std::vector<char> work(probe.size() + 1, '\0');
  CompactValueText(work.data(), probe.c_str());
  const std::string compacted = work.data();
  if (compacted.empty() || compacted.back() != ',') {
    return "a ; here starts a comment: the library drops it and the rest of the call";
  }
  // Step 2: the value alone as a list that the page's ")" closes: it must
  // close exactly there and hold no separator.
  const std::string list = compacted.substr(0, compacted.size() - 1) + ")";
  const char* close = FindValueListClose(list.c_str());
  if (close == nullptr) {
    return "a string or parenthesis opened here does not close: the library reads the rest "
           "of the call into this value";
  }
  if (close != list.c_str() + list.size() - 1) {
    return "a ) here ends the call: the library drops the rest of it";
  }
  const int separators = CountValueSeparators(list.c_str());
  if (separators > 0) {
    return "a comma here separates values: the library reads " + std::to_string(separators + 1) +
           " values, and the parameters after this one move";
  }
  return "";
}

// The value as the library puts it into the call (blanks outside strings
// left out), for a value without a problem.
std::string ValueRead(const std::string& value) {
  std::vector<char> work(value.size() + 1, '\0');
  return CompactValueText(work.data(), value.c_str());
}

// What the library's block leaves out of line, as torvix convert warns
// about it: one warning, or none.
json DropWarnings(const std::string& line, StatusCode status, const std::string& block) {
  json warnings = json::array();
  if (status != TORVIX_STATUS_OK) return warnings;
  const DroppedText dropped = FindDropped(line, block);
  const std::string words = DroppedWords(dropped, false);
  if (dropped.LosesCode() && !words.empty()) warnings.push_back(JsonText(words));
  return warnings;
}

// {"text": ..., "position": ...} of a line of the mask file, or null.
json MaskLine(const CycleModel& cycle, const std::string& text, int line) {
  if (line == 0) return nullptr;
  return {{"text", JsonText(text)}, {"position", Position(cycle.mask.path, line)}};
}

// "FILE:LINE:COL" of a finding (as much of it as the finding has), or null.
json FindingPosition(const Finding& finding) {
  if (finding.file.empty()) return nullptr;
  std::string position = PanelPath(finding.file);
  if (finding.line != 0) position += ":" + std::to_string(finding.line);
  if (finding.line != 0 && finding.column != 0) position += ":" + std::to_string(finding.column);
  return JsonText(position);
}

// One finding, as check reports it.
json FindingView(const Finding& finding, const FileIds& ids) {
  json notes = json::array();
  for (const std::string& note : finding.notes) notes.push_back(JsonText(note));
  return {{"rule", finding.rule},
          {"severity", SeverityName(finding.severity())},
          {"position", FindingPosition(finding)},
          {"message", JsonText(finding.text)},
          {"source", SourcePlace(ids, finding.file, finding.line)},
          {"cycle", TextOrNull(finding.cycle)},
          {"notes", notes}};
}

// Every finding of one cycle: its failures first, then the rest.
json CycleFindingsView(const CycleModel& cycle, const FileIds& ids) {
  json findings = json::array();
  for (const Finding& finding : cycle.findings) findings.push_back(FindingView(finding, ids));
  return findings;
}

// "error" when the cycle fails or has an error, "warning" with other
// findings, else "ok".
const char* CycleSeverity(const CycleModel& cycle) {
  if (cycle.status != TORVIX_STATUS_OK) return "error";
  for (const Finding& finding : cycle.findings) {
    if (finding.severity() == Severity::kError) return "error";
  }
  return cycle.findings.empty() ? "ok" : "warning";
}

// The rule ids of the cycle's findings, each once, in order.
json RuleIds(const json& findings) {
  json rules = json::array();
  for (const json& finding : findings) {
    const json& rule = finding["rule"];
    if (rule.is_string() && std::find(rules.begin(), rules.end(), rule) == rules.end()) {
      rules.push_back(rule);
    }
  }
  return rules;
}

// One of a cycle's two conversions, or null when it did not run.
json ConversionView(const ConversionCheck& conversion) {
  if (!conversion.run) return nullptr;
  return {{"line", JsonText(conversion.line)},
          {"status", conversion.status},
          {"status_name", DescribeStatus(conversion.status).name},
          {"fix", TextOrNull(conversion.fix.text)}};
}

}  // namespace

struct PanelView::Model {
  PanelModel panel;
  FileIds ids;

  // Gives file (as the library or a position names it) an id, once.
  void AddFile(const std::string& file, std::vector<std::string>* files) {
    if (file.empty() || file == "-") return;
    const std::string path = PanelPath(file);
    if (ids.emplace(path, static_cast<int>(files->size())).second) files->push_back(path);
  }
};

PanelView::PanelView(const PanelView* previous) : model_(std::make_unique<Model>()) {
  // Step 1: the model, with every cycle converted both ways (as check).
  PanelModel& panel = model_->panel;
  panel = ReadPanelModel();
  TraceSession noTrace(false);
  ConvertCycles(&panel, noTrace);
  // Step 2: the files the page may show, each with its id: those of the
  // view before, then the lists, the description files, dh.ini, the masks,
  // and whatever a finding names.
  if (previous != nullptr) {
    files_ = previous->files_;
    model_->ids = previous->model_->ids;
  }
  for (const FolderFile& file : panel.config.wizardFiles) model_->AddFile(file.shown, &files_);
  for (const ListedFile& file : panel.config.files) {
    for (int folder : file.folders) model_->AddFile(ShownPath(folder, file.name), &files_);
  }
  for (const FolderFile& file : panel.config.dhFiles) model_->AddFile(file.shown, &files_);
  for (const CycleModel& cycle : panel.cycles) model_->AddFile(cycle.mask.path, &files_);
  for (const Finding* finding : panel.AllFindings()) model_->AddFile(finding->file, &files_);
  const FileIds& ids = model_->ids;
  // Step 3: the list and the findings, kept for every request until a file
  // changes.
  cycles_ = json::array();
  findings_ = json::array();
  int errors = 0;
  for (const Finding* finding : panel.AllFindings()) {
    findings_.push_back(FindingView(*finding, ids));
    if (finding->severity() == Severity::kError) ++errors;
  }
  for (const CycleModel& cycle : panel.cycles) {
    const json findings = CycleFindingsView(cycle, ids);
    cycles_.push_back({{"name", JsonText(cycle.name())},
                       {"status", cycle.status},
                       {"status_name", DescribeStatus(cycle.status).name},
                       {"severity", CycleSeverity(cycle)},
                       {"rules", RuleIds(findings)},
                       {"findings", findings.size()},
                       {"title", TextOrNull(cycle.mask.scan.markerText)},
                       {"mask", TextOrNull(cycle.Value("Mname"))}});
  }
  json wizards = json::array();
  for (const FolderFile& file : panel.config.wizardFiles) {
    wizards.push_back(JsonText(PanelPath(file.shown)));
  }
  summary_ = {{"wizard_files", wizards},
              {"data_root", JsonText(DataRootText(panel.config))},
              {"cycle_count", panel.cycles.size()},
              {"failures", panel.Failures()},
              {"errors", errors},
              {"warnings", static_cast<int>(findings_.size()) - errors}};
}

PanelView::~PanelView() = default;

json PanelView::Cycle(const std::string& name) const {
  const CycleModel* found = model_->panel.FindCycle(AnalyseLine(name + "()").cycleName);
  if (found == nullptr) return nullptr;
  const CycleModel& cycle = *found;
  const FileIds& ids = model_->ids;
  const std::string& description = cycle.section.sourceFile;
  const std::string& mask = cycle.mask.path;
  // The lines the library used for this cycle, for the source view.
  json used = json::array();
  auto use = [&used, &ids](const std::string& file, int line, const std::string& what) {
    const json place = SourcePlace(ids, file, line);
    if (place.is_null()) return;
    json entry = place;
    entry["what"] = what;
    used.push_back(entry);
  };
  use(description, cycle.section.sectionLine, "section");
  json keys = json::array();
  for (const DescriptionKey& key : cycle.keys) {
    keys.push_back({{"key", key.name},
                    {"value", key.found ? JsonText(key.value) : json(nullptr)},
                    {"position", Position(description, key.line)},
                    {"source", SourcePlace(ids, description, key.line)}});
    use(description, key.line, "key " + key.name);
  }
  const MaskScan& scan = cycle.mask.scan;
  use(mask, scan.markerLine, "marker");
  for (const DefLine& line : scan.defLines) use(mask, line.line, "DEF line");
  use(mask, scan.headerLine, "header");
  use(mask, scan.templateLine, "template");
  json parameters = json::array();
  for (const MaskParameter& parameter : scan.parameters) {
    json entry = {{"name", JsonText(parameter.name)},
                  {"version", TextOrNull(parameter.version)},
                  {"initialiser", TextOrNull(parameter.initialiser)},
                  {"position", Position(mask, parameter.line)},
                  {"source", SourcePlace(ids, mask, parameter.line)},
                  {"counted", parameter.counted}};
    entry.update(DeclarationHelp(parameter.initialiser));
    parameters.push_back(entry);
  }
  const json findings = CycleFindingsView(cycle, ids);
  return {
      {"name", JsonText(cycle.name())},
      {"lookup_name", JsonText(cycle.section.lookupName)},
      {"status", cycle.status},
      {"status_name", DescribeStatus(cycle.status).name},
      {"severity", CycleSeverity(cycle)},
      {"fix", TextOrNull(cycle.FirstFix().text)},
      {"description", Position(description, cycle.section.sectionLine)},
      {"description_source", SourcePlace(ids, description, cycle.section.sectionLine)},
      {"keys", keys},
      {"mask_file", cycle.mask.path == "-" ? json(nullptr) : JsonText(PanelPath(cycle.mask.path))},
      {"title", MaskLine(cycle, scan.markerText, scan.markerLine)},
      {"title_source", SourcePlace(ids, mask, scan.markerLine)},
      {"parameters", parameters},
      {"header", MaskLine(cycle, scan.headerWritten, scan.headerLine)},
      {"template", MaskLine(cycle, scan.templateWritten, scan.templateLine)},
      {"template_source", SourcePlace(ids, mask, scan.templateLine)},
      {"used", used},
      {"empty_call", ConversionView(cycle.empty)},
      {"value_call", ConversionView(cycle.values)},
      {"rules", RuleIds(findings)},
      {"findings", findings}};
}

std::vector<std::string> PanelView::WatchedFiles() const {
  const PanelModel& panel = model_->panel;
  std::vector<std::string> files;
  for (int position = 0; position < kFolderCount; ++position) {
    files.push_back(SearchPath(position, "wizard.ini"));
    files.push_back(SearchPath(position, "dh.ini"));
    for (const ListedFile& file : panel.config.files) {
      files.push_back(SearchPath(position, file.name));
    }
  }
  for (const CycleModel& cycle : panel.cycles) {
    if (cycle.mask.path != "-") files.push_back(cycle.mask.path);
  }
  return files;
}

json PanelView::Files() const {
  json files = json::array();
  for (std::size_t id = 0; id < files_.size(); ++id) {
    files.push_back({{"id", id}, {"path", JsonText(files_[id])}});
  }
  return files;
}

json PanelView::Source(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= files_.size()) return nullptr;
  // Step: the path as positions show it, seen from the run folder (a path
  // relative to the panel lies one folder up).
  const std::string& shown = files_[static_cast<std::size_t>(id)];
  const bool absolute = PathOf(shown).is_absolute();
  const std::string path = absolute ? shown : "../" + shown;
  std::string text;
  std::string reason;
  json answer = {{"id", id},
                 {"path", JsonText(shown)},
                 {"lines", json::array()},
                 {"reason", nullptr},
                 {"cut", false}};
  // Step: the text as the library reads it (a name in another letter case
  // found as it finds it); without one, why not.
  if (!ReadLibraryText(path, &text)) {
    answer["reason"] = JsonText(ReadFileText(path, &text, &reason) ? "is empty" : reason);
    return answer;
  }
  if (text.size() > kSourceLimit) {
    text.resize(kSourceLimit);
    answer["cut"] = true;
  }
  for (const NumberedLine& line : SplitLines(text, kSourceLineLimit)) {
    answer["lines"].push_back(JsonText(line.text));
  }
  return answer;
}

std::vector<std::pair<std::string, PanelView::CycleState>> PanelView::CycleStates() const {
  std::vector<std::pair<std::string, CycleState>> states;
  for (const CycleModel& cycle : model_->panel.cycles) {
    CycleState state;
    state.status = cycle.status;
    if (cycle.empty.run && cycle.empty.status == TORVIX_STATUS_OK) state.block = cycle.empty.block;
    states.emplace_back(cycle.name(), state);
  }
  return states;
}

json PanelView::Convert(const std::string& line) const {
  const Conversion conversion = ConvertLine(line, nullptr, false);
  const StatusText& status = DescribeStatus(conversion.status);
  const bool ok = conversion.status == TORVIX_STATUS_OK;
  return {{"line", JsonText(line)},
          {"status", conversion.status},
          {"status_name", status.name},
          {"meaning", status.meaning},
          {"fix", ok ? json(nullptr) : json(status.fix)},
          {"block", ok ? JsonText(conversion.block) : json(nullptr)},
          {"i_entry", ok ? json(conversion.iEntry) : json(nullptr)},
          {"line_count", ok ? json(conversion.lineCount) : json(nullptr)},
          {"warnings", DropWarnings(line, conversion.status, conversion.block)}};
}

json PanelView::Explain(const std::string& line) const {
  TraceSession noTrace(false);
  const Explanation explanation = ExplainLine(model_->panel, line, noTrace);
  const StatusText& status = DescribeStatus(explanation.status);
  const bool ok = explanation.status == TORVIX_STATUS_OK;
  const bool call = explanation.reading.status == TORVIX_STATUS_OK;
  json steps = json::array();
  for (const ExplainStep& step : explanation.steps) {
    json lines = json::array();
    for (const std::string& text : step.lines) lines.push_back(JsonText(text));
    json places = json::array();
    for (const ExplainPlace& place : step.places) {
      places.push_back({{"line", place.line},
                        {"position", Position(place.file, place.fileLine)},
                        {"source", SourcePlace(model_->ids, place.file, place.fileLine)}});
    }
    steps.push_back({{"step", JsonText(step.title)}, {"lines", lines}, {"places", places}});
  }
  return {{"line", JsonText(line)},
          {"call", call ? JsonText(explanation.reading.callText) : json(nullptr)},
          {"cycle", call ? JsonText(explanation.reading.cycleName) : json(nullptr)},
          {"status", explanation.status},
          {"status_name", status.name},
          {"meaning", status.meaning},
          {"fix", ok ? json(nullptr) : JsonText(explanation.fix)},
          {"block", ok ? JsonText(explanation.block) : json(nullptr)},
          {"i_entry", ok ? json(explanation.iEntry) : json(nullptr)},
          {"line_count", ok ? json(explanation.lineCount) : json(nullptr)},
          {"warnings", DropWarnings(line, explanation.status, explanation.block)},
          {"steps", steps}};
}

json PanelView::Call(const std::string& cycle, const std::vector<std::string>& values) const {
  // Step 1: each field on its own.
  json fields = json::array();
  bool fine = true;
  for (const std::string& value : values) {
    const std::string problem = ValueProblem(value);
    fine = fine && problem.empty();
    fields.push_back({{"problem", TextOrNull(problem)},
                      {"read", problem.empty() ? JsonText(ValueRead(value)) : json(nullptr)}});
  }
  // Step 2: NAME(v1,v2,...), the empty values at the end left out, as a
  // panel leaves them out.
  std::size_t count = values.size();
  while (count > 0 && values[count - 1].empty()) --count;
  std::string line = cycle + "(";
  for (std::size_t i = 0; i < count; ++i) line += (i == 0 ? "" : ",") + values[i];
  line += ")";
  // Step 3: the line as the library reads it must hold as many values as
  // the fields gave (a check of the whole, should the fields' own checks
  // pass a combination they do not see).
  std::string problem;
  if (fine && line.size() > kLibraryLineLimit) {
    problem = "the call has " + std::to_string(line.size()) + " bytes; the library takes at most " +
              std::to_string(kLibraryLineLimit);
  } else if (fine) {
    const LineReading reading = AnalyseLine(line);
    const std::size_t open = reading.callText.find('(');
    const int read = reading.status != TORVIX_STATUS_OK || open == std::string::npos
                         ? -1
                         : CountValueSeparators(reading.callText.c_str() + open + 1) + 1;
    if (count > 0 && read != static_cast<int>(count)) {
      problem = "the library reads " + std::to_string(read) + " values in the call, not " +
                std::to_string(count);
    }
  }
  json answer;
  if (fine && problem.empty()) {
    answer = Explain(line);
    answer["sent"] = true;
  } else {
    answer = {{"line", JsonText(line)},    {"sent", false},
              {"status", nullptr},         {"block", nullptr},
              {"warnings", json::array()}, {"steps", json::array()}};
  }
  answer["fields"] = fields;
  answer["problem"] = TextOrNull(problem);
  return answer;
}

}  // namespace torvix::tool
