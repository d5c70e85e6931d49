// torvix list: every cycle the description files hold, as reference
// generation meets them: its description's file and line, the mask's
// title, its parameters in order and the template line (-q: the names
// only).  Nothing is converted and nothing written.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/cycle_view.h"
#include "panel/panel_model.h"

namespace torvix::tool {
namespace {

// list: one entry per cycle.
void PrintListEntry(const CycleModel& cycle, bool quiet, std::ostream& out) {
  out << cycle.name();
  if (quiet) {
    out << "\n";
    return;
  }
  const MaskScan& scan = cycle.mask.scan;
  std::string names;
  for (const MaskParameter& parameter : scan.parameters) {
    names += (names.empty() ? "" : ", ") + parameter.name + parameter.version;
  }
  out << "  "
      << (cycle.section.sourceIndex < 0 ? "-"
                                        : Cell(cycle.section.sourceFile, cycle.section.sectionLine))
      << "  " << Cell(cycle.mask.path, scan.markerLine) << "  " << scan.markerText << "\n"
      << "    parameters: " << (names.empty() ? "-" : names) << "\n"
      << "    template: " << Cell(cycle.mask.path, scan.templateLine) << "  "
      << scan.templateWritten << "\n";
}

// Prints every cycle of the panel.
int RunList(const CycleViewOptions& options) {
  // One cycle at a time: a panel of a million sections is listed in the
  // memory of one cycle's model.
  if (options.format == "json") {
    JsonCycleWriter writer(std::cout);
    ReadPanelModelEach([&writer](const CycleModel& cycle) { writer.Add(cycle); });
    writer.Finish();
    return kExitOk;
  }
  ReadPanelModelEach(
      [&options](const CycleModel& cycle) { PrintListEntry(cycle, options.quiet, std::cout); });
  return kExitOk;
}

}  // namespace

Command AddListCommand(CLI::App& tool) {
  auto options = std::make_shared<CycleViewOptions>();
  CLI::App* command = tool.add_subcommand(
      "list",
      "List every cycle the description files hold, as reference generation meets them: its "
      "description's file and line, the mask's title, its parameters in order and the "
      "template line (-q: the names only).");
  AddCycleViewOptions(command, options.get());
  return {command, [options](TraceSession&) { return RunList(*options); }};
}

}  // namespace torvix::tool
