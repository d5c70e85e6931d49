// torvix rules [ID]: the rule catalogue of check, or one rule explained:
// what it finds, what that does to the blocks, an example and the fix.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "panel/panel_config.h"
#include "panel/rules.h"

namespace torvix::tool {
namespace {

// The catalogue, one line per rule: id, severity, name, summary.
void PrintCatalogue(std::ostream& out) {
  // The first pass finds the longest rule name, so that the second can pad every name to it and
  // the summaries start in one column.
  std::size_t width = 0;
  for (const Rule& rule : Rules()) width = std::max(width, std::string(rule.name).size());
  for (const Rule& rule : Rules()) {
    const std::string severity = SeverityName(rule.severity);
    const std::string name = rule.name;
    // The severity column is eight wide: a five-letter severity gets three blanks. A longer one
    // than eight would wrap the unsigned subtraction; the name padding cannot, since width is the
    // maximum.
    out << rule.id << "  " << severity << std::string(8 - severity.size(), ' ') << name
        << std::string(width - name.size() + 2, ' ') << rule.summary << "\n";
  }
  out << "\ntorvix rules ID (or torvix help ID) explains one rule.\n";
}

}  // namespace

// The help command asks this before it looks at command names, so a rule id wins over a command of
// the same name.
bool IsRuleId(const std::string& word) { return FindRule(Upper(word)) != nullptr; }

int ExplainRule(const std::string& word) {
  const std::string id = Upper(word);
  const Rule* rule = FindRule(id);
  if (rule == nullptr) {
    std::vector<std::string> ids;
    // The ids are gathered only on a miss, as candidates for the suggestion; the message repeats
    // the word as typed, not its Upper form.
    for (const Rule& each : Rules()) ids.push_back(each.id);
    const std::string nearest = NearestName(id, ids);
    std::cerr << "torvix: no rule " << word
              << (nearest.empty() ? "" : " (did you mean " + nearest + "?)")
              << "; torvix rules lists them\n";
    return kExitUsage;
  }
  std::cout << rule->id << " " << rule->name << " (" << SeverityName(rule->severity) << ")\n"
            << "  what:    " << rule->summary << "\n"
            << "  why:     " << rule->why << "\n"
            << "  example: " << rule->example << "\n"
            << "  fix:     " << rule->fix << "\n"
            << "A finding graded by its own effect may be an error or a warning other than the "
               "rule's usual one; silence one with a line \"; torvix: ignore "
            << rule->id << "\" before the line it stands at.\n";
  return kExitOk;
}

Command AddRulesCommand(CLI::App& tool) {
  // Parsing fills the string after this function has returned, so the handler shares ownership to
  // keep it alive.
  auto id = std::make_shared<std::string>();
  CLI::App* command = tool.add_subcommand(
      "rules",
      "List the rules of check (id, usual severity, name, what it finds), or explain the rule "
      "ID: what it finds, what that does to the blocks, an example and the fix");
  command->add_option("ID", *id, "The rule to explain, e.g. T104")->type_name("");
  Command rules{command, [id](TraceSession&) {
                  // ID is optional, and an empty one selects the catalogue.
                  if (!id->empty()) return ExplainRule(*id);
                  PrintCatalogue(std::cout);
                  return kExitOk;
                }};
  // Both branches print from the rule table alone and leave the trace session unused.
  rules.needsPanel = false;
  return rules;
}

}  // namespace torvix::tool
