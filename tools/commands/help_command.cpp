// torvix help [COMMAND]: the help of the tool or of one command, the same
// text as COMMAND --help.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"

namespace torvix::tool {

Command AddHelpCommand(CLI::App& tool) {
  auto topic = std::make_shared<std::string>();
  CLI::App* command = tool.add_subcommand("help",
                                          "Print the help of torvix or of COMMAND, or explain the "
                                          "rule of check COMMAND names (e.g. T104)");
  command->add_option("COMMAND", *topic, "The command whose help to print")->type_name("");
  CLI::App* app = &tool;
  Command help{command, [app, topic](TraceSession&) {
                 if (topic->empty()) {
                   // The tool's own help: App::help() would hand it on to
                   // the parsed subcommand, which is help itself.
                   std::cout << app->get_formatter()->make_help(app, app->get_name(),
                                                                CLI::AppFormatMode::Normal);
                   return kExitOk;
                 }
                 // A rule id explains the rule, as torvix rules ID does.
                 if (IsRuleId(*topic)) return ExplainRule(*topic);
                 std::vector<std::string> names;
                 for (CLI::App* other : app->get_subcommands({})) {
                   if (other->get_name() == *topic) {
                     std::cout << other->help(app->get_name());
                     return kExitOk;
                   }
                   names.push_back(other->get_name());
                 }
                 return ReportUnknownCommand(*topic, names);
               }};
  help.needsPanel = false;
  return help;
}

}  // namespace torvix::tool
