// torvix: the command-line tool for people who configure a panel.  It
// converts lines and programs, writes reference files, checks, explains and
// shows a panel configuration, calling the library through its exports like
// any panel program.  main only dispatches: each command's file declares
// its options and runs it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "support/file_text.h"
#include "support/session.h"
#include "support/tool_platform.h"
#include "torvix.h"

using namespace torvix::tool;

namespace {

const char* const kDescription =
    "torvix: cycle-support blocks for a CNC operator panel.\n"
    "The library reads the panel configuration relative to its working folder\n"
    "(..\\user, ..\\oem, ..\\add_on, ..\\veltra, ..\\kov2); --panel DIR runs it from\n"
    "a folder of DIR (DIR/run when there is one) so that DIR is the panel.  The tool\n"
    "writes only the files you name (genref FILE, convert -o); it creates, changes\n"
    "or renames nothing in the panel.\n"
    "Exit status: 0 success, 1 a cycle or line failed, 2 a usage or setup error.";

// The commands in the order help lists them.
using AddCommandFunction = Command (*)(CLI::App&);
const AddCommandFunction kCommands[] = {AddConvertCommand, AddGenrefCommand, AddCheckCommand,
                                        AddExplainCommand, AddShowCommand,   AddListCommand,
                                        AddServeCommand,   AddRulesCommand,  AddHelpCommand};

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

// The option names ("--file", "-o") of app's options.
std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The first of argv[1] to argv[end - 1] that looks like an option but is
// none of known, without a "=value"; "" when there is none.
std::string UnknownOption(int end, char** argv, const std::vector<std::string>& known) {
  for (int i = 1; i < end; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") break;
    if (argument.size() < 2 || argument[0] != '-' || (argument[1] >= '0' && argument[1] <= '9')) {
      continue;
    }
    const std::string name = argument.substr(0, argument.find('='));
    if (std::find(known.begin(), known.end(), name) == known.end()) return name;
  }
  return "";
}

// Tells that option is unknown, with the nearest of known and the help to
// read; returns the usage exit status.
int ReportUnknownOption(const std::string& option, const std::vector<std::string>& known,
                        const std::string& help) {
  const std::string nearest = NearestName(option, known);
  std::cerr << "torvix: unknown option " << option
            << (nearest.empty() ? "" : " (did you mean " + nearest + "?)") << "; see " << help
            << "\n";
  return kExitUsage;
}

// Tells what does not parse, in the form of the tool's other errors: an
// unknown option with the nearest known one, else CLI11's own words; with
// the help to read.  Returns the usage exit status.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
  const std::string word = FirstCommandWord(argc, argv);
  const CLI::App* command = nullptr;
  for (const CLI::App* candidate : app.get_subcommands({})) {
    if (candidate->get_name() == word) command = candidate;
  }
  std::vector<std::string> known = OptionNames(app);
  if (command != nullptr) {
    for (const std::string& name : OptionNames(*command)) known.push_back(name);
  }
  const std::string help = command == nullptr ? "torvix help" : "torvix help " + word;
  const std::string unknown = UnknownOption(argc, argv, known);
  if (!unknown.empty()) return ReportUnknownOption(unknown, known, help);
  // Step: CLI11's message, its first word in lower case unless it is a
  // name written in capitals.
  std::string what = error.what();
  if (what.size() > 1 && std::islower(static_cast<unsigned char>(what[1])) != 0) {
    what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
  }
  std::cerr << "torvix: " << what << "; see " << help << "\n";
  return kExitUsage;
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
                 "runs from one of its folders (run when it has one)")
      ->type_name("DIR");
  app.add_flag("--trace", traceWanted,
               "Switch the library's trace on for this run and print it to standard error "
               "afterwards; the panel's trace file is not touched. While the trace is on, "
               "the library retries a failed conversion from a reference file (--ref) "
               "without it, from the configuration, so a result may differ from the "
               "panel's when its trace is off; the tool says when that happened");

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
  if (!known) {
    // An unknown option before the word may have taken the place of
    // --panel (whose value the word then is).
    int wordAt = 1;
    while (wordAt < argc && argv[wordAt] != word) ++wordAt;
    const std::string unknown = UnknownOption(wordAt, argv, OptionNames(app));
    if (!unknown.empty()) return ReportUnknownOption(unknown, OptionNames(app), "torvix help");
    return ReportUnknownCommand(word, names);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Step: --help and --version print through CLI11; anything else that
    // does not parse is a usage error told in the tool's own form.
    if (error.get_exit_code() == 0) return app.exit(error);
    return ReportParseError(app, error, argc, argv);
  }

  // Step 3: the parsed command runs; all but help from the panel's working
  // folder.  Run folders that killed runs left behind go first.
  SweepRunFolders();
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
    if (!MakeRunFolder()) {
      std::cerr << "torvix: cannot make a folder of its own in the temporary folder (TMPDIR, "
                   "TEMP)\n";
      return kExitUsage;
    }
    TraceSession trace(traceWanted);
    const int status = command.run(trace);
    if (trace.enabled()) std::cerr << trace.text();
    return status;
  }
  return kExitUsage;
}
