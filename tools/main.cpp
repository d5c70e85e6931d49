// torvix: the command-line tool for people who configure a panel.  It
// converts lines and programs, writes reference files and checks a panel
// configuration, calling the library through its exports like any panel
// program.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "file_text.h"
#include "session.h"
#include "tool_platform.h"

using namespace torvix::tool;

namespace {

const char* const kDescription =
    "torvix: cycle-support blocks for a CNC operator panel.\n"
    "The library reads the panel configuration relative to its working folder\n"
    "(..\\user, ..\\oem, ..\\add_on, ..\\veltra, ..\\kov2); --panel DIR runs it from\n"
    "DIR/run so that DIR is the panel.\n"
    "Exit status: 0 success, 1 a cycle or line failed, 2 a usage or setup error.";

// The subcommands, as "unknown command" lists them.
const char* const kCommands[] = {"convert", "genref", "check", "help"};

// The number of single-character edits that turn a into b.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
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

// Non-zero (the exit status) after telling that word names no command.
int ReportUnknownCommand(const std::string& word) {
  std::string list;
  std::string nearest;
  for (const char* command : kCommands) {
    list += (list.empty() ? "" : ", ") + std::string(command);
    if (nearest.empty() && EditDistance(word, command) <= 2) nearest = command;
  }
  std::cerr << "torvix: unknown command " << word;
  if (!nearest.empty()) std::cerr << " (did you mean " << nearest << "?)";
  std::cerr << "\ncommands: " << list << "; see torvix help\n";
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
                 "runs from its subfolder run (created when missing)")
      ->type_name("DIR");
  app.add_flag("--trace", traceWanted,
               "Switch the library's trace on for this run and print it to standard error "
               "afterwards; no trace file is left behind unless one existed. While the trace is "
               "on, the library retries a failed conversion from a reference file (--ref) "
               "without it, from the configuration; the tool says when that happened");

  ConvertOptions convert;
  CLI::App* convertCommand = app.add_subcommand(
      "convert",
      "Convert cycle calls into cycle-support blocks and print them. Without LINE, or for a "
      "LINE \"-\", the lines are read from standard input (empty ones skipped). A failure "
      "prints the status, its name, meaning and fix to standard error and makes the exit "
      "status 1.");
  convertCommand
      ->add_option("LINE", convert.lines,
                   "NC program lines, e.g. \"N10 DRL21(5,0,2,-8)\"; \"-\" reads standard input")
      ->type_name("");
  CLI::Option* refOption = convertCommand->add_option(
      "--ref", convert.refFile, "Take the blocks from this reference file (see genref)");
  refOption->type_name("FILE");
  CLI::Option* wideOption = convertCommand->add_flag(
      "--wide", convert.wide,
      "Convert through the wide-string export VbCycleForWizard (8-bit text is taken in the "
      "library's code page: the system ANSI code page on Windows, Windows-1252 on Linux)");
  CLI::Option* fileOption = convertCommand->add_option(
      "--file", convert.program,
      "Convert a whole NC program (\"-\": standard input): each line that converts is replaced "
      "by its block; lines inside existing blocks and lines that do not convert are copied "
      "unchanged; a summary goes to standard error");
  fileOption->type_name("PROGRAM");
  CLI::Option* outputOption = convertCommand->add_option(
      "-o,--output", convert.output, "Write the converted program here instead of standard output");
  outputOption->type_name("OUT");
  CLI::Option* verboseOption = convertCommand->add_flag(
      "-v,--verbose", convert.verbose,
      "Also print iEntry and lineCount of every block (to standard error)");
  CLI::Option* quietOption = convertCommand->add_flag(
      "-q,--quiet", convert.quiet,
      "Print the blocks only: no failure reports and no summary (the exit status still tells)");
  CLI::Option* strictConvert = convertCommand->add_flag(
      "--strict", convert.strict,
      "With --file: a line that calls a cycle and fails makes the exit status 1");
  wideOption->excludes(refOption);
  outputOption->needs(fileOption);
  strictConvert->needs(fileOption);
  verboseOption->excludes(quietOption);
  convertCommand->get_option("LINE")->excludes(fileOption);

  std::string refFile;
  bool genrefStrict = false;
  CLI::App* genrefCommand = app.add_subcommand(
      "genref",
      "Write the reference file: the block of every configured cycle. Says how many cycles "
      "converted and which failed.");
  genrefCommand->add_option("FILE", refFile, "Reference file to write")->required()->type_name("");
  genrefCommand->add_flag("--strict", genrefStrict,
                          "A cycle that fails makes the exit status 1 (the file is written)");

  CheckOptions check;
  std::string format = "text";
  CLI::App* checkCommand = app.add_subcommand(
      "check",
      "Convert every cycle the configuration describes, as reference generation does (NAME()) "
      "and as a panel does (NAME(1,2,...) with Anzp values), and print a table: cycle, both "
      "statuses, status name, description file and mask-definition file with their lines and, "
      "for failures, what to fix and the library's own trace lines about it. Then say which "
      "dh.ini gave the data root and warn about what changes a result unnoticed. Exit status 1 "
      "when any cycle fails (with --strict also for any warning), 2 when there is no wizard.ini.");
  checkCommand->add_flag("--strict", check.strict,
                         "Any warning (a listed file found nowhere included) makes the exit "
                         "status 1");
  checkCommand->add_option("--format", format, "text (the table) or json (for CI)")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT");

  std::string helpTopic;
  CLI::App* helpCommand = app.add_subcommand("help", "Print the help of torvix or of COMMAND");
  helpCommand->add_option("COMMAND", helpTopic, "convert, genref or check")->type_name("");

  // The options of the main command apply after a subcommand as well.
  for (CLI::App* command : app.get_subcommands({})) {
    command->footer("Also: --panel DIR (the panel folder) and --trace (see torvix --help).");
  }

  // Step 1: a word that names no command is told as such, with the list.
  const std::string word = FirstCommandWord(argc, argv);
  bool known = word.empty();
  for (const char* command : kCommands) known = known || word == command;
  if (!known) return ReportUnknownCommand(word);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? kExitOk : kExitUsage;
  }

  // Step 2: help needs no panel.
  if (helpCommand->parsed()) {
    if (helpTopic.empty()) {
      std::cout << app.help();
      return kExitOk;
    }
    for (CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == helpTopic) {
        std::cout << command->help();
        return kExitOk;
      }
    }
    return ReportUnknownCommand(helpTopic);
  }

  // Step 3: paths on the command line are meant from the caller's folder, so
  // they are made absolute before the working folder changes.
  convert.useRef = refOption->count() > 0;
  convert.traceOn = traceWanted;
  convert.refFile = AbsolutePath(convert.refFile);
  if (convert.program != kStandardStream) convert.program = AbsolutePath(convert.program);
  convert.output = AbsolutePath(convert.output);
  refFile = AbsolutePath(refFile);
  check.json = format == "json";

  WorkingFolder folder(panel);
  if (!folder.ok()) {
    std::cerr << "torvix: " << folder.error() << "\n";
    return kExitUsage;
  }
  int status = kExitOk;
  {
    TraceSession trace(traceWanted);
    if (convertCommand->parsed()) {
      status = RunConvert(convert, trace);
    } else if (genrefCommand->parsed()) {
      status = RunGenref(refFile, genrefStrict, trace);
    } else {
      status = RunCheck(check, trace);
    }
    if (trace.enabled()) std::cerr << trace.text();
  }
  return status;
}
