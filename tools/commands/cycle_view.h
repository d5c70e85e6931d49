// What show and list say of a cycle in both their formats: the cycle as a
// JSON object, its positions as "FILE:LINE", its parameters as written, and
// the options the two commands share.
#ifndef TORVIX_TOOLS_COMMANDS_CYCLE_VIEW_H
#define TORVIX_TOOLS_COMMANDS_CYCLE_VIEW_H

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "panel/panel_model.h"
#include "support/json_text.h"

namespace torvix::tool {

// The options of show and list.
struct CycleViewOptions {
  std::vector<std::string> cycles;  // show: the cycle names; list: empty
  std::string format = "text";
  bool quiet = false;  // list: the names only
};

// Adds --format and -q to a show or list command.
void AddCycleViewOptions(CLI::App* command, CycleViewOptions* options);

// "FILE:LINE", or "-" without a line.
std::string Cell(const std::string& file, int line);

// The parameter as written: name, version parenthesis, initialiser.
std::string Written(const MaskParameter& parameter);

// The cycle as a JSON object.
JsonObject JsonCycle(const CycleModel& cycle);

// Writes the cycles as one JSON document: {"schema": 1, "cycles": [...]}.
void PrintJsonCycles(const std::vector<const CycleModel*>& cycles, std::ostream& out);

// The same document written one cycle at a time (for a panel of a million
// cycles, whose document as one JSON value would not fit in memory): Add
// each cycle, then Finish.
class JsonCycleWriter {
 public:
  explicit JsonCycleWriter(std::ostream& out) : out_(out) {}
  void Add(const CycleModel& cycle);
  void Finish();

 private:
  std::ostream& out_;
  bool any_ = false;
};

}  // namespace torvix::tool

#endif
