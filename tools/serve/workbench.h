// The workbench behind torvix serve: the page and the JSON API over the
// panel model.  It answers one request at a time; before every API request
// it looks whether a file of the panel changed, and if so empties the
// library's tables and reads the panel anew, so that the answer shows the
// files as they are now.
#ifndef TORVIX_TOOLS_SERVE_WORKBENCH_H
#define TORVIX_TOOLS_SERVE_WORKBENCH_H

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http_server.h"
#include "panel_view.h"
#include "panel_watch.h"

namespace torvix::tool {

// Version of the API's JSON; raised when a member changes its meaning.
constexpr int kApiSchema = 1;

// What a change of the files did to one cycle.
struct CycleChange {
  std::string cycle;
  std::string change;  // "added", "removed" or "changed"
  PanelView::CycleState before;
  PanelView::CycleState after;
};

class Workbench {
 public:
  // panel: the panel folder (the library's working folder is its run
  // folder).
  explicit Workbench(const std::filesystem::path& panel);

  HttpResponse Handle(const HttpRequest& request);

 private:
  // Reads the panel anew when a file changed since the last request.
  void Refresh();
  // body with the members every API answer carries (schema, generation,
  // the last change).
  HttpResponse Answer(nlohmann::json body) const;
  HttpResponse Page(const std::string& path) const;
  HttpResponse Line(const HttpRequest& request, bool explain);
  HttpResponse Call(const HttpRequest& request);
  HttpResponse File(const std::string& id);

  std::string panelShown_;  // the panel folder, for the page's header
  std::string instance_;    // this run of the server, so that a page notices a restart
  std::unique_ptr<PanelView> view_;
  PanelWatch watch_;
  int generation_ = 1;                     // raised with every new state of the files
  std::vector<FileChange> lastChanges_;    // what made the current state
  std::vector<CycleChange> cycleChanges_;  // and what it changed of the cycles
};

}  // namespace torvix::tool

#endif
