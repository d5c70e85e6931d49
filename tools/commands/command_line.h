// What the commands share on the command line: the nearest known word for a
// mistyped one, and the reports of an unknown command.
#ifndef TORVIX_TOOLS_COMMAND_LINE_H
#define TORVIX_TOOLS_COMMAND_LINE_H

#include <string>
#include <vector>

namespace torvix::tool {

// The name of names fewest single-character edits away from word (the
// first of equals), when it is at most two away and the edits leave at
// least half of the word's letters (its leading dashes aside); else "".
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

// Tells on standard error that word names no command (with the nearest one
// and the list); returns the usage exit status.
int ReportUnknownCommand(const std::string& word, const std::vector<std::string>& names);

}  // namespace torvix::tool

#endif
