// The panel as the workbench shows it, taken from the tool's panel model:
// the cycles with their status from check, one cycle's description,
// mask and parameters, every finding, and the conversion and explanation
// of one line.  All texts are UTF-8 JSON; the model's texts are in the
// library's code page.
#ifndef TORVIX_TOOLS_SERVE_PANEL_VIEW_H
#define TORVIX_TOOLS_SERVE_PANEL_VIEW_H

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace torvix::tool {

class PanelView {
 public:
  // Reads the panel model seen from the current working folder (the
  // panel's run folder) and converts every cycle both ways, as check.
  PanelView();
  ~PanelView();
  PanelView(const PanelView&) = delete;
  PanelView& operator=(const PanelView&) = delete;

  // The wizard.ini files, the data root and the counts.
  const nlohmann::json& Summary() const { return summary_; }
  // One entry per cycle: name, status, severity, rule ids, counts.
  const nlohmann::json& Cycles() const { return cycles_; }
  // Every finding, of the panel and of each cycle.
  const nlohmann::json& Findings() const { return findings_; }
  // One cycle in full, or null when the panel describes no such cycle.
  nlohmann::json Cycle(const std::string& name) const;
  // The folders the panel's files lie in besides the panel itself (the
  // data root).
  std::vector<std::filesystem::path> DataFolders() const;

  // The conversion of line (library text) by the library, as torvix
  // convert makes it: status, its name, meaning and fix, the block, iEntry
  // and lineCount.
  nlohmann::json Convert(const std::string& line) const;
  // The explanation of line, as torvix explain gives it: every step with
  // the file positions it rests on, and the same conversion.
  nlohmann::json Explain(const std::string& line) const;

 private:
  struct Model;
  std::unique_ptr<Model> model_;
  nlohmann::json summary_;
  nlohmann::json cycles_;
  nlohmann::json findings_;
};

}  // namespace torvix::tool

#endif
