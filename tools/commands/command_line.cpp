// Mistyped words on the command line, and the options every command shares.
#include "commands/command_line.h"

#include <algorithm>
#include <iostream>

#include "commands/commands.h"
#include "support/file_text.h"
#include "support/session.h"

namespace torvix::tool {
namespace {

// The most single-character edits a word may be away from the name it is
// taken to mean.
constexpr std::size_t kMostEdits = 2;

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

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
  // A word of one or two letters (an option such as -x) is no near miss of
  // anything: every other short name is as near.  The edits must leave at
  // least half of the word (its leading dashes aside) standing.
  const std::size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
  std::string nearest;
  std::size_t best = std::min(kMostEdits + 1, (letters + 1) / 2);
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(word, name);
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

int ReportUnknownCommand(const std::string& word, const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  const std::string nearest = NearestName(word, names);
  std::cerr << "torvix: unknown command " << word;
  if (!nearest.empty()) std::cerr << " (did you mean " << nearest << "?)";
  std::cerr << "\ncommands: " << list << "; see torvix help\n";
  return kExitUsage;
}

CLI::Option* CallerPath(CLI::Option* option) {
  return option->transform(CLI::Validator(
                               [](std::string& path) {
                                 if (path != kStandardStream) path = AbsolutePath(path);
                                 return std::string();
                               },
                               ""),
                           "");
}

CLI::Option* AddQuietFlag(CLI::App* command, bool* quiet) {
  return command->add_flag("-q,--quiet", *quiet,
                           "Print the result only: no reports, summaries or warnings (the exit "
                           "status still tells)");
}

}  // namespace torvix::tool
