// torvix show CYCLE...: each cycle's description with the line of every
// key, its mask title (the marker line as written), its parameters in order
// (DEF names, version parentheses and initialisers as written, each with
// its line), its OUTPUT header and its template line.  Nothing is converted
// and nothing written.
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/cycle_view.h"
#include "panel/panel_model.h"

namespace torvix::tool {
namespace {

// show: everything about one cycle.
void PrintCycle(const PanelModel& model, const CycleModel& cycle, std::ostream& out) {
  const MaskScan& scan = cycle.mask.scan;
  out << cycle.name();
  if (cycle.section.lookupName != Upper(cycle.name())) {
    out << " (looked up as [" << cycle.section.lookupName << "])";
  }
  out << "\n  description: "
      << (cycle.section.sourceIndex < 0 ? "-"
                                        : Cell(cycle.section.sourceFile, cycle.section.sectionLine))
      << "\n";
  for (const DescriptionKey& key : cycle.keys) {
    out << "    " << key.name << " = " << (key.found ? key.value : "(not set)");
    if (key.line != 0) out << "  " << Cell(cycle.section.sourceFile, key.line);
    out << "\n";
  }
  out << "  data root: " << DataRootText(model.config) << "\n"
      << "  mask file: " << cycle.mask.path
      << (cycle.mask.readable || cycle.mask.path == "-" ? "" : " (" + cycle.mask.reason + ")")
      << "\n"
      << "  mask: " << Cell(cycle.mask.path, scan.markerLine) << "  " << scan.markerText << "\n"
      << "  parameters: " << scan.parameters.size() << "\n";
  for (std::size_t i = 0; i < scan.parameters.size(); ++i) {
    const MaskParameter& parameter = scan.parameters[i];
    out << "    " << i + 1 << ". " << Written(parameter) << "  line " << parameter.line
        << (parameter.counted ? "" : "  (not counted for this Version)") << "\n";
  }
  out << "  header: " << Cell(cycle.mask.path, scan.headerLine) << "  " << scan.headerWritten
      << "\n"
      << "  template: " << Cell(cycle.mask.path, scan.templateLine) << "  " << scan.templateWritten
      << "\n";
}

// Prints the named cycles; 1 when a name is unknown.
int RunShow(const CycleViewOptions& options) {
  // Only the named cycles are read (with every cycle's name for a name
  // that is not there).
  std::set<std::string> wanted;
  for (const std::string& name : options.cycles)
    wanted.insert(Upper(ExtractCycleName(name + "()")));
  std::vector<std::string> names;
  const PanelModel model = ReadPanelModelOf(wanted, &names);
  std::vector<const CycleModel*> cycles;
  int status = kExitOk;
  for (const std::string& name : options.cycles) {
    const CycleModel* cycle = model.FindCycle(ExtractCycleName(name + "()"));
    if (cycle == nullptr) {
      const std::string nearest = NearestName(Upper(name), names);
      std::cerr << "torvix: no cycle " << name << " in the panel's description files"
                << (nearest.empty() ? "" : " (did you mean " + nearest + "?)") << "\n";
      status = kExitFailed;
      continue;
    }
    cycles.push_back(cycle);
  }
  if (options.format == "json") {
    PrintJsonCycles(cycles, std::cout);
    return status;
  }
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    if (i > 0) std::cout << "\n";
    PrintCycle(model, *cycles[i], std::cout);
  }
  return status;
}

}  // namespace

Command AddShowCommand(CLI::App& tool) {
  auto options = std::make_shared<CycleViewOptions>();
  CLI::App* command = tool.add_subcommand(
      "show",
      "Show a cycle: its description with the line of every key, the data root, its mask "
      "file, the mask's title (its marker line as written), its parameters in order (DEF "
      "names, version parentheses and initialisers as written, with their lines), the OUTPUT "
      "header and the template line. Exit status 1 when a CYCLE is not described.");
  command->add_option("CYCLE", options->cycles, "Cycle names, e.g. DRL21")
      ->required()
      ->type_name("");
  AddCycleViewOptions(command, options.get());
  return {command, [options](TraceSession&) { return RunShow(*options); }};
}

}  // namespace torvix::tool
