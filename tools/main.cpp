// torvix: the command-line tool for people who configure a panel.  It
// converts lines and programs, writes reference files, checks, explains and
// shows a panel configuration, calling the library through its exports like
// any panel program.  main only dispatches: each command's file declares
// its options and runs it.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "file_text.h"
#include "session.h"
#include "tool_platform.h"
#include "torvix.h"

using namespace torvix::tool;

namespace {

const char* const kDescription =
    "torvix: cycle-support blocks for a CNC operator panel.\n"
    "The library reads the panel configuration relative to its working folder\n"
    "(..\\user, ..\\oem, ..\\add_on, ..\\veltra, ..\\kov2); --panel DIR runs it from\n"
    "DIR/run so that DIR is the panel.  Only genref writes a file (its output);\n"
    "every other command leaves the panel's files as they were.\n"
    "Exit status: 0 success, 1 a cycle or line failed, 2 a usage or setup error.";

// The commands in the order help lists them.
using AddCommandFunction = Command (*)(CLI::App&);
const AddCommandFunction kCommands[] = {AddConvertCommand, AddGenrefCommand, AddCheckCommand,
                                        AddExplainCommand, AddShowCommand,   AddListCommand,
                                        AddHelpCommand};

// The names of the commands, in order.
std::vector<std::string> CommandNames(const std::vector<Command>& commands) {
  std::vector<std::string> names;
  for (const Command& command : commands) names.push_back(command.parser->get_name());
  return names;
}

// The first argument that is no option of the main command (the value of
// --panel skipped), or "" when there is none.
std::string FirstCommandWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--panel") {
      ++i;
      continue;
    }
    if (!argument.empty() && argument[0] == '-') continue;
    return argument;
  }
  return "";
}

// The text of --version: the tool's and the library's version, and where the
// library was loaded from.
std::string VersionText() {
  const std::string location = LibraryLocation();
  return std::string("torvix tool ") + TORVIX_VERSION + "\ntorvix library " + TORVIX_VERSION +
         " (built together with the tool" +
         (location.empty() ? std::string(")") : "; loaded from " + location + ")");
}

}  // namespace

int torvix::tool::ToolMain(int argc, char** argv) {
  CLI::App app{kDescription, "torvix"};
  app.require_subcommand(1);
  app.fallthrough();
  // Options begin with "-" on both systems: a path such as /data/ref.dat is
  // an argument, not a Windows-style option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", VersionText, "Print the tool's and the library's version");

  std::string panel;
  bool traceWanted = false;
  app.add_option("--panel", panel,
                 "Panel folder that holds user, oem, add_on, veltra and kov2; the library "
                 "runs from its subfolder run (created when missing)")
      ->type_name("DIR");
  app.add_flag("--trace", traceWanted,
               "Switch the library's trace on for this run and print it to standard error "
               "afterwards; a trace file of the panel stays as it was. While the trace is "
               "on, the library retries a failed conversion from a reference file (--ref) "
               "without it, from the configuration; the tool says when that happened");

  // Step 1: every command adds itself and its options.
  std::vector<Command> commands;
  for (AddCommandFunction add : kCommands) commands.push_back(add(app));
  for (const Command& command : commands) {
    command.parser->footer("Also: --panel DIR (the panel folder) and --trace (see torvix --help).");
  }

  // Step 2: a word that names no command is told as such, with the list.
  const std::vector<std::string> names = CommandNames(commands);
  const std::string word = FirstCommandWord(argc, argv);
  bool known = word.empty();
  for (const std::string& name : names) known = known || word == name;
  if (!known) return ReportUnknownCommand(word, names);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? kExitOk : kExitUsage;
  }

  // Step 3: the parsed command runs; all but help from the panel's working
  // folder, with the panel's own trace file kept out of the way.
  for (const Command& command : commands) {
    if (!command.parser->parsed()) continue;
    if (!command.needsPanel) {
      TraceSession none(false);
      return command.run(none);
    }
    WorkingFolder folder(panel);
    if (!folder.ok()) {
      std::cerr << "torvix: " << folder.error() << "\n";
      return kExitUsage;
    }
    const KeptTraceFile kept;
    TraceSession trace(traceWanted);
    const int status = command.run(trace);
    if (trace.enabled()) std::cerr << trace.text();
    return status;
  }
  return kExitUsage;
}
