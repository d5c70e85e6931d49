// torvix: the command-line tool for people who configure a panel.  It
// converts lines and programs, writes reference files and checks a panel
// configuration, calling the library through its exports like any panel
// program.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "session.h"

using namespace torvix::tool;

namespace {

// Exit status for a command line that cannot be parsed.
constexpr int kExitUsage = 2;

const char* const kDescription =
    "torvix: cycle-support blocks for a CNC operator panel.\n"
    "The library reads the panel configuration relative to its working folder\n"
    "(..\\user, ..\\oem, ..\\add_on, ..\\veltra, ..\\kov2); --panel DIR runs it from\n"
    "DIR/run so that DIR is the panel.";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{kDescription, "torvix"};
  app.require_subcommand(1);
  app.fallthrough();
  // Options begin with "-" on both systems: a path such as /data/ref.dat is
  // an argument, not a Windows-style option.
  app.allow_windows_style_options(false);

  std::string panel;
  bool traceWanted = false;
  app.add_option("--panel", panel,
                 "Panel folder that holds user, oem, add_on, veltra and kov2; the library "
                 "runs from its subfolder run (created when missing)")
      ->type_name("DIR");
  app.add_flag("--trace", traceWanted,
               "Switch the library's trace on for this run and print it to standard error "
               "afterwards; no trace file is left behind unless one existed");

  ConvertOptions convert;
  CLI::App* convertCommand = app.add_subcommand(
      "convert",
      "Convert cycle calls into cycle-support blocks and print them. Without LINE the "
      "lines are read from standard input (empty ones skipped). A failure prints the status, "
      "its name, meaning and fix to standard error and makes the exit status 1.");
  convertCommand
      ->add_option("LINE", convert.lines, "NC program lines, e.g. \"N10 DRL21(5,0,2,-8)\"")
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
      "Convert a whole NC program: each line that converts is replaced by its block; lines "
      "inside existing blocks and lines that do not convert are copied unchanged; a summary "
      "goes to standard error");
  fileOption->type_name("PROGRAM");
  CLI::Option* outputOption = convertCommand->add_option(
      "-o,--output", convert.output, "Write the converted program here instead of standard output");
  outputOption->type_name("OUT");
  wideOption->excludes(refOption);
  outputOption->needs(fileOption);
  convertCommand->get_option("LINE")->excludes(fileOption);

  std::string refFile;
  CLI::App* genrefCommand = app.add_subcommand(
      "genref",
      "Write the reference file: the block of every configured cycle. Says how many cycles "
      "converted and which failed.");
  genrefCommand->add_option("FILE", refFile, "Reference file to write")->required()->type_name("");

  app.add_subcommand(
      "check",
      "Convert every cycle the configuration describes and print a table: cycle, status, "
      "status name, description file, mask-definition file and, for failures, what to fix "
      "and the library's own trace lines about it (a failed cycle is converted once more "
      "with the trace switched on); then warnings about names the library's rules change. "
      "Exit status 1 when any cycle fails.");

  // The options of the main command apply after a subcommand as well.
  for (CLI::App* command : app.get_subcommands({})) {
    command->footer("Also: --panel DIR (the panel folder) and --trace (see torvix --help).");
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : kExitUsage;
  }

  // Paths on the command line are meant from the caller's folder, so they
  // are made absolute before the working folder changes.
  convert.useRef = refOption->count() > 0;
  convert.refFile = AbsolutePath(convert.refFile);
  convert.program = AbsolutePath(convert.program);
  convert.output = AbsolutePath(convert.output);
  refFile = AbsolutePath(refFile);

  WorkingFolder folder(panel);
  if (!folder.ok()) {
    std::cerr << "torvix: " << folder.error() << "\n";
    return kExitFileError;
  }
  int status = kExitOk;
  {
    TraceSession trace(traceWanted);
    if (convertCommand->parsed()) {
      status = RunConvert(convert, trace);
    } else if (genrefCommand->parsed()) {
      status = RunGenref(refFile, trace);
    } else {
      status = RunCheck(trace);
    }
    if (trace.enabled()) std::cerr << trace.text();
  }
  return status;
}
