// The subcommands of the torvix tool.  Each command's file declares its own
// options (Add...Command) and runs it; main only dispatches.  A command's
// run returns the process exit status: 0 success, 1 a conversion or check
// failed, 2 a usage or setup error (a file that cannot be read or written,
// no configuration to check).
#ifndef TORVIX_TOOLS_COMMANDS_H
#define TORVIX_TOOLS_COMMANDS_H

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "support/session.h"

namespace torvix::tool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One subcommand as main dispatches it: its parser and what runs it once
// the working folder is the panel's (the run's trace session given).
struct Command {
  CLI::App* parser = nullptr;
  std::function<int(TraceSession&)> run;
  bool needsPanel = true;  // false: runs before the working folder changes (help)
};

Command AddConvertCommand(CLI::App& tool);
Command AddGenrefCommand(CLI::App& tool);
Command AddCheckCommand(CLI::App& tool);
Command AddExplainCommand(CLI::App& tool);
Command AddShowCommand(CLI::App& tool);
Command AddListCommand(CLI::App& tool);
Command AddServeCommand(CLI::App& tool);
Command AddRulesCommand(CLI::App& tool);
Command AddHelpCommand(CLI::App& tool);

// True when word is the id of a rule of check (in any case).
bool IsRuleId(const std::string& word);
// Prints what the rule word finds, why it matters, an example and the fix;
// a usage error for an unknown id.
int ExplainRule(const std::string& word);

// Makes option's values absolute paths from the caller's folder as they are
// parsed, before the working folder changes; "-" (standard input or
// output) stays.
CLI::Option* CallerPath(CLI::Option* option);

// Adds -q/--quiet to command: nothing but the command's result is printed.
CLI::Option* AddQuietFlag(CLI::App* command, bool* quiet);

}  // namespace torvix::tool

#endif
