// torvix check: converts every cycle that the configuration describes, as
// reference generation does (NAME()) and as a panel does (NAME(1,2,...)
// with Anzp values), says where the data root and every description come
// from, and warns about what changes a result unnoticed.
#include <iostream>
#include <memory>
#include <string>

#include "check_report.h"
#include "command_line.h"
#include "commands.h"
#include "panel/panel_model.h"

namespace torvix::tool {
namespace {

struct CheckOptions {
  bool strict = false;  // any warning makes the exit status 1
  std::string format = "text";
  bool quiet = false;  // no report: the exit status tells
};

// The text that a panel without a wizard.ini gets.
constexpr const char* kNoWizardIni =
    "torvix: no wizard.ini in ..\\user, ..\\oem, ..\\add_on, ..\\veltra or ..\\kov2 (run from "
    "the panel's run folder or give --panel DIR)\n";

// Checks the panel and prints the report.
int RunCheck(const CheckOptions& options, TraceSession& trace) {
  PanelModel model = ReadPanelModel();
  if (model.config.wizardFiles.empty()) {
    std::cerr << kNoWizardIni;
    return kExitUsage;
  }
  ConvertCycles(&model, trace);
  if (options.quiet) {
    // Nothing is printed.
  } else if (options.format == "json") {
    PrintJson(model, std::cout);
  } else {
    PrintText(model, options.strict, std::cout);
  }
  if (model.Failures() > 0 || model.cycles.empty()) return kExitFailed;
  return options.strict && model.FindingCount() > 0 ? kExitFailed : kExitOk;
}

}  // namespace

Command AddCheckCommand(CLI::App& tool) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = tool.add_subcommand(
      "check",
      "Convert every cycle the configuration describes, as reference generation does (NAME()) "
      "and as a panel does (NAME(1,2,...) with Anzp values), and print a table: cycle, both "
      "statuses, status name, description file and mask-definition file with their lines and, "
      "for failures, what to fix and the library's own trace lines about it. Then say which "
      "dh.ini gave the data root and warn about what changes a result unnoticed. Exit status 1 "
      "when any cycle fails (with --strict also for any warning), 2 when there is no wizard.ini.");
  command->add_flag("--strict", options->strict,
                    "Any warning (a listed file found nowhere included) makes the exit "
                    "status 1");
  command->add_option("--format", options->format, "text (the table) or json (for CI)")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT");
  AddQuietFlag(command, &options->quiet);
  return {command, [options](TraceSession& trace) { return RunCheck(*options, trace); }};
}

}  // namespace torvix::tool
