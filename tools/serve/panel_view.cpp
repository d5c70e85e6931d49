// The workbench's view of the panel model: each member of the API's JSON
// comes from one field of the model; nothing here reads a panel file.
#include "panel_view.h"

#include <algorithm>

#include "support/library_calls.h"
#include "panel/explanation.h"
#include "panel/panel_model.h"
#include "support/status_text.h"
#include "support/tool_platform.h"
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
json FindingView(const Finding& finding) {
  json notes = json::array();
  for (const std::string& note : finding.notes) notes.push_back(JsonText(note));
  return {{"rule", finding.rule},
          {"severity", SeverityName(finding.severity())},
          {"position", FindingPosition(finding)},
          {"message", JsonText(finding.text)},
          {"cycle", TextOrNull(finding.cycle)},
          {"notes", notes}};
}

// Every finding of one cycle: its failures first, then the rest.
json CycleFindingsView(const CycleModel& cycle) {
  json findings = json::array();
  for (const Finding& finding : cycle.findings) findings.push_back(FindingView(finding));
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
};

PanelView::PanelView() : model_(std::make_unique<Model>()) {
  // Step 1: the model, with every cycle converted both ways (as check).
  PanelModel& panel = model_->panel;
  panel = ReadPanelModel();
  TraceSession noTrace(false);
  ConvertCycles(&panel, noTrace);
  // Step 2: the list and the findings, kept for every request until a file
  // changes.
  cycles_ = json::array();
  findings_ = json::array();
  int errors = 0;
  for (const Finding* finding : panel.AllFindings()) {
    findings_.push_back(FindingView(*finding));
    if (finding->severity() == Severity::kError) ++errors;
  }
  for (const CycleModel& cycle : panel.cycles) {
    const json findings = CycleFindingsView(cycle);
    cycles_.push_back({{"name", JsonText(cycle.name())},
                       {"status", cycle.status},
                       {"status_name", DescribeStatus(cycle.status).name},
                       {"severity", CycleSeverity(cycle)},
                       {"rules", RuleIds(findings)},
                       {"findings", findings.size()},
                       {"title", TextOrNull(cycle.mask.scan.markerText)}});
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
  json keys = json::array();
  for (const DescriptionKey& key : cycle.keys) {
    keys.push_back({{"key", key.name},
                    {"value", key.found ? JsonText(key.value) : json(nullptr)},
                    {"position", Position(cycle.section.sourceFile, key.line)}});
  }
  const MaskScan& scan = cycle.mask.scan;
  json parameters = json::array();
  for (const MaskParameter& parameter : scan.parameters) {
    parameters.push_back({{"name", JsonText(parameter.name)},
                          {"version", TextOrNull(parameter.version)},
                          {"initialiser", TextOrNull(parameter.initialiser)},
                          {"position", Position(cycle.mask.path, parameter.line)},
                          {"counted", parameter.counted}});
  }
  const json findings = CycleFindingsView(cycle);
  return {
      {"name", JsonText(cycle.name())},
      {"lookup_name", JsonText(cycle.section.lookupName)},
      {"status", cycle.status},
      {"status_name", DescribeStatus(cycle.status).name},
      {"severity", CycleSeverity(cycle)},
      {"fix", TextOrNull(cycle.FirstFix().text)},
      {"description", Position(cycle.section.sourceFile, cycle.section.sectionLine)},
      {"keys", keys},
      {"mask_file", cycle.mask.path == "-" ? json(nullptr) : JsonText(PanelPath(cycle.mask.path))},
      {"title", MaskLine(cycle, scan.markerText, scan.markerLine)},
      {"parameters", parameters},
      {"header", MaskLine(cycle, scan.headerWritten, scan.headerLine)},
      {"template", MaskLine(cycle, scan.templateWritten, scan.templateLine)},
      {"empty_call", ConversionView(cycle.empty)},
      {"value_call", ConversionView(cycle.values)},
      {"rules", RuleIds(findings)},
      {"findings", findings}};
}

std::vector<std::filesystem::path> PanelView::DataFolders() const {
  return {PathOf(PortablePath(EffectiveDataRoot(model_->panel.config.dataRoot.root)))};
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
          {"line_count", ok ? json(conversion.lineCount) : json(nullptr)}};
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
    steps.push_back({{"step", JsonText(step.title)}, {"lines", lines}});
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
          {"steps", steps}};
}

}  // namespace torvix::tool
