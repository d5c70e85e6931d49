// torvix show CYCLE... and torvix list: each cycle's description with the
// line of every key, its mask title (the marker line as written), its
// parameters in order (DEF names, version parentheses and initialisers as
// written, each with its line) and its template line.  Nothing is
// converted and nothing written.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "panel/panel_model.h"
#include "support/json_text.h"

namespace torvix::tool {
namespace {

struct ShowOptions {
  std::vector<std::string> cycles;  // show: the cycle names; list: empty
  std::string format = "text";
  bool quiet = false;  // list: the names only
};

// "FILE:LINE", or null in JSON, for a position that may be missing.
std::string JsonPosition(const std::string& file, int line) {
  if (line == 0) return "null";
  return "{\"file\": " + JsonString(file) + ", \"line\": " + std::to_string(line) + "}";
}

// A JSON string, or null for "".
std::string JsonText(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

// The cycle as a JSON object.
std::string JsonCycle(const CycleModel& cycle) {
  const bool described = cycle.section.sourceIndex >= 0;
  std::string keys;
  for (const DescriptionKey& key : cycle.keys) {
    keys += std::string(keys.empty() ? "" : ", ") + "{\"key\": " + JsonString(key.name) +
            ", \"value\": " + (key.found ? JsonString(key.value) : "null") +
            ", \"line\": " + (key.line == 0 ? "null" : std::to_string(key.line)) + "}";
  }
  const MaskScan& scan = cycle.mask.scan;
  std::string parameters;
  for (const MaskParameter& parameter : scan.parameters) {
    parameters += std::string(parameters.empty() ? "" : ", ") +
                  "{\"name\": " + JsonString(parameter.name) +
                  ", \"version\": " + JsonText(parameter.version) +
                  ", \"initialiser\": " + JsonText(parameter.initialiser) +
                  ", \"line\": " + std::to_string(parameter.line) +
                  ", \"counted\": " + (parameter.counted ? "true" : "false") + "}";
  }
  const std::string& path = cycle.mask.path;
  return "{\"name\": " + JsonString(cycle.name()) +
         ", \"lookup_name\": " + JsonString(cycle.section.lookupName) + ", \"description\": " +
         (described ? JsonPosition(cycle.section.sourceFile, cycle.section.sectionLine) : "null") +
         ", \"keys\": [" + keys + "], \"mask_file\": " + (path == "-" ? "null" : JsonString(path)) +
         ", \"mask_readable\": " + (cycle.mask.readable ? "true" : "false") +
         ", \"marker\": " + JsonPosition(path, scan.markerLine) +
         ", \"title\": " + JsonText(scan.markerText) + ", \"parameters\": [" + parameters +
         "], \"header\": " + JsonPosition(path, scan.headerLine) +
         ", \"template\": " + JsonPosition(path, scan.templateLine) +
         ", \"template_text\": " + JsonText(scan.templateWritten) + "}";
}

// "FILE:LINE", or "-" without a line.
std::string Cell(const std::string& file, int line) {
  return line == 0 ? std::string("-") : file + ":" + std::to_string(line);
}

// The parameter as written: name, version parenthesis, initialiser.
std::string Written(const MaskParameter& parameter) {
  return parameter.name + parameter.version + parameter.initialiser;
}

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

// Prints the cycles (all when names is empty); 1 when a name is unknown.
int RunShow(const ShowOptions& options, bool list) {
  const PanelModel model = ReadPanelModel();
  std::vector<const CycleModel*> cycles;
  int status = kExitOk;
  if (list) {
    for (const CycleModel& cycle : model.cycles) cycles.push_back(&cycle);
  }
  for (const std::string& name : options.cycles) {
    const CycleModel* cycle = model.FindCycle(ExtractCycleName(name + "()"));
    if (cycle == nullptr) {
      std::vector<std::string> names;
      for (const CycleModel& known : model.cycles) names.push_back(known.name());
      const std::string nearest = NearestName(Upper(name), names);
      std::cerr << "torvix: no cycle " << name << " in the panel's description files"
                << (nearest.empty() ? "" : " (did you mean " + nearest + "?)") << "\n";
      status = kExitFailed;
      continue;
    }
    cycles.push_back(cycle);
  }
  if (options.format == "json") {
    std::string items;
    for (const CycleModel* cycle : cycles)
      items += (items.empty() ? "\n  " : ",\n  ") + JsonCycle(*cycle);
    std::cout << "{\"schema\": 1, \"cycles\": [" << items << "]}\n";
    return status;
  }
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    if (list) {
      PrintListEntry(*cycles[i], options.quiet, std::cout);
    } else {
      if (i > 0) std::cout << "\n";
      PrintCycle(model, *cycles[i], std::cout);
    }
  }
  return status;
}

// Adds --format and -q to a show or list command.
void AddViewOptions(CLI::App* command, ShowOptions* options) {
  command->add_option("--format", options->format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT");
  AddQuietFlag(command, &options->quiet);
}

}  // namespace

Command AddShowCommand(CLI::App& tool) {
  auto options = std::make_shared<ShowOptions>();
  CLI::App* command = tool.add_subcommand(
      "show",
      "Show a cycle: its description with the line of every key, the data root, its mask "
      "file, the mask's title (its marker line as written), its parameters in order (DEF "
      "names, version parentheses and initialisers as written, with their lines), the OUTPUT "
      "header and the template line. Exit status 1 when a CYCLE is not described.");
  command->add_option("CYCLE", options->cycles, "Cycle names, e.g. DRL21")
      ->required()
      ->type_name("");
  AddViewOptions(command, options.get());
  return {command, [options](TraceSession&) { return RunShow(*options, false); }};
}

Command AddListCommand(CLI::App& tool) {
  auto options = std::make_shared<ShowOptions>();
  CLI::App* command = tool.add_subcommand(
      "list",
      "List every cycle the description files hold, as reference generation meets them: its "
      "description's file and line, the mask's title, its parameters in order and the "
      "template line (-q: the names only).");
  AddViewOptions(command, options.get());
  return {command, [options](TraceSession&) { return RunShow(*options, true); }};
}

}  // namespace torvix::tool
