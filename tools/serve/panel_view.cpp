// The workbench's view of the panel.
#include "panel_view.h"

#include "library_calls.h"
#include "panel_config.h"
#include "status_text.h"
#include "web_text.h"

namespace torvix::tool {
namespace {

using nlohmann::json;

// The keys of a description, in the order the library reads them.
const char* const kDescriptionKeys[] = {"String", "Mname",   "Dir",  "Dname",
                                        "Output", "Version", "Anzp", "Code_typ"};

// "FILE:LINE" with the file in / notation, or null.
json Position(const std::string& file, int line) {
  if (file.empty() || line == 0) return nullptr;
  return JsonText(PortablePath(file) + ":" + std::to_string(line));
}

}  // namespace

struct PanelView::Model {
  PanelConfig config;
  std::vector<Conversion> conversions;  // NAME() of each cycle
};

PanelView::PanelView() : model_(std::make_unique<Model>()) {
  model_->config = ReadPanelConfig();
  const PanelConfig& config = model_->config;
  CleanupAllDllMemory();
  int failures = 0;
  cycles_ = json::array();
  for (const CycleSection& cycle : config.cycles) {
    const Conversion conversion = ConvertLine(cycle.line, nullptr, false);
    model_->conversions.push_back(conversion);
    if (conversion.status != TORVIX_STATUS_OK) ++failures;
    cycles_.push_back({{"name", JsonText(cycle.name)},
                       {"status", conversion.status},
                       {"status_name", DescribeStatus(conversion.status).name},
                       {"severity", conversion.status == TORVIX_STATUS_OK ? "ok" : "error"},
                       {"rules", json::array()},
                       {"description", Position(cycle.sourceFile, cycle.sectionLine)}});
  }
  json wizards = json::array();
  for (const FolderFile& file : config.wizardFiles) wizards.push_back(JsonText(file.shown));
  summary_ = {{"wizard_files", wizards},
              {"data_root", JsonText(EffectiveDataRoot(config.dataRoot.root))},
              {"cycle_count", config.cycles.size()},
              {"failures", failures},
              {"warning_count", 0}};
  findings_ = json::array();
}

PanelView::~PanelView() = default;

json PanelView::Cycle(const std::string& name) const {
  const PanelConfig& config = model_->config;
  for (std::size_t i = 0; i < config.cycles.size(); ++i) {
    const CycleSection& cycle = config.cycles[i];
    if (!EqualNoCase(cycle.name, name)) continue;
    json keys = json::array();
    const std::string* text = SourceText(config, cycle);
    for (const char* key : kDescriptionKeys) {
      const int line = text == nullptr ? 0 : KeyLine(*text, cycle.lookupName, key);
      keys.push_back({{"key", key},
                      {"value", JsonText(DescriptionValue(config, cycle, key))},
                      {"position", Position(cycle.sourceFile, line)}});
    }
    const Conversion& conversion = model_->conversions[i];
    return {{"name", JsonText(cycle.name)},
            {"status", conversion.status},
            {"status_name", DescribeStatus(conversion.status).name},
            {"description", Position(cycle.sourceFile, cycle.sectionLine)},
            {"keys", keys},
            {"title", nullptr},
            {"parameters", json::array()},
            {"template", nullptr},
            {"findings", json::array()}};
  }
  return nullptr;
}

std::vector<std::filesystem::path> PanelView::DataFolders() const {
  return {PortablePath(EffectiveDataRoot(model_->config.dataRoot.root))};
}

json ConvertView(const std::string& line) {
  const Conversion conversion = ConvertLine(line, nullptr, false);
  const StatusText& status = DescribeStatus(conversion.status);
  json view = {{"line", JsonText(line)},
               {"status", conversion.status},
               {"status_name", status.name},
               {"meaning", status.meaning},
               {"fix", conversion.status == TORVIX_STATUS_OK ? json(nullptr) : json(status.fix)},
               {"block", conversion.status == TORVIX_STATUS_OK ? JsonText(conversion.block)
                                                               : json(nullptr)},
               {"entry", conversion.iEntry},
               {"line_count", conversion.lineCount}};
  return view;
}

json ExplainView(const std::string& line) {
  json view = ConvertView(line);
  view["steps"] = json::array();
  return view;
}

}  // namespace torvix::tool
