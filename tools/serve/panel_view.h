// The panel as the workbench shows it, taken from the tool's panel model:
// the cycles with their status from check, one cycle's description,
// mask and parameters, every finding, and the conversion and explanation
// of one line.  All texts are UTF-8 JSON; the model's texts are in the
// library's code page.
#ifndef TORVIX_TOOLS_SERVE_PANEL_VIEW_H
#define TORVIX_TOOLS_SERVE_PANEL_VIEW_H

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "interface/line_analysis.h"

namespace torvix::tool {

// Longest line the library takes (bytes, without the terminator).
constexpr std::size_t kLibraryLineLimit = kLineCapacity - 1;

class PanelView {
 public:
  // Reads the panel model seen from the current working folder (the
  // panel's run folder) and converts every cycle both ways, as check.
  // previous: the view this one follows, whose file ids it keeps, so that
  // an id names the same file for as long as the server runs.
  explicit PanelView(const PanelView* previous = nullptr);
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
  // The files the panel uses, as the library names them from its working
  // folder: wizard.ini and dh.ini of every configuration folder, every
  // copy of each listed description file, each cycle's mask-definition
  // file, whether they exist now or not (the library reads them once they
  // do).
  std::vector<std::string> WatchedFiles() const;
  // The panel's files the page may show, by the id this view gave them:
  // id and path (as positions name it) of each.
  nlohmann::json Files() const;
  // The lines of file id as the library's line reader counts them, or null
  // for an id this view did not give.
  nlohmann::json Source(int id) const;

  // What a cycle's conversions gave, for telling what a change of the
  // files changed.
  struct CycleState {
    int status = 0;
    std::string block;  // the block of NAME() (the reference file's), "" when it fails
  };
  std::vector<std::pair<std::string, CycleState>> CycleStates() const;

  // The conversion of line (library text) by the library, as torvix
  // convert makes it: status, its name, meaning and fix, the block, iEntry
  // and lineCount.
  nlohmann::json Convert(const std::string& line) const;
  // The explanation of line, as torvix explain gives it: every step with
  // the file positions it rests on, and the same conversion.
  nlohmann::json Explain(const std::string& line) const;
  // The form of a cycle: each value checked on its own with the library's
  // value rules (it must stay one value of the call), and, only when every
  // one does, the call line NAME(values) explained as Explain does it.
  nlohmann::json Call(const std::string& cycle, const std::vector<std::string>& values) const;

 private:
  struct Model;
  std::unique_ptr<Model> model_;
  nlohmann::json summary_;
  nlohmann::json cycles_;
  nlohmann::json findings_;
  std::vector<std::string> files_;  // by id: the path as positions show it
};

}  // namespace torvix::tool

#endif
