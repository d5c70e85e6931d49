// What a conversion leaves out of the block: the library keeps the cycle
// call only, so NC code after the call's ")" (another call, an M word) and
// values beyond the template's parameters are not in the block.
#ifndef TORVIX_TOOLS_PANEL_DROPS_H
#define TORVIX_TOOLS_PANEL_DROPS_H

#include <string>
#include <vector>

namespace torvix::tool {

struct DroppedText {
  std::string code;                 // NC code after the call, e.g. "M8"; "" when none
  std::string comment;              // a ";" comment after the call; "" when none
  std::vector<std::string> values;  // the input's values that the block's call line lacks
  int kept = 0;                     // the number of values the block's call line has

  // True when NC code is lost (a comment is no NC code).
  bool LosesCode() const { return !code.empty() || !values.empty(); }
};

// What the block (the library's result for line) leaves out of line.
DroppedText FindDropped(const std::string& line, const std::string& block);

// "drops ..." in words, the comment only when withComment is set; "" when
// nothing of that is dropped.
std::string DroppedWords(const DroppedText& dropped, bool withComment);

}  // namespace torvix::tool

#endif
