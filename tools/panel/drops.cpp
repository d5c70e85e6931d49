// Finding what a conversion leaves out of the block.
#include "panel/drops.h"

#include "panel/mask_scan.h"
#include "panel/panel_config.h"

namespace torvix::tool {
namespace {

// The call line of a block: the line before its end line.
std::string BlockCallLine(const std::string& block) {
  const std::vector<NumberedLine> lines = SplitLines(block, block.size());
  return lines.size() < 2 ? std::string() : lines[lines.size() - 2].text;
}

// The values of a call after its first "(".
std::vector<std::string> CallValues(const std::string& call) {
  const std::size_t open = call.find('(');
  return open == std::string::npos ? std::vector<std::string>()
                                   : SplitValues(call.substr(open + 1));
}

}  // namespace

DroppedText FindDropped(const std::string& line, const std::string& block) {
  DroppedText dropped;
  // Step 1: what follows the call's first ")" (the library cuts the call
  // there); a ";" before it begins a comment that runs to the line's end.
  const std::size_t open = line.find('(');
  if (open == std::string::npos) return dropped;
  const std::size_t close = line.find(')', open);
  const std::size_t semicolon = line.find(';', open);
  if (semicolon != std::string::npos && (close == std::string::npos || semicolon < close)) {
    dropped.comment = Trim(line.substr(semicolon));
  } else if (close != std::string::npos) {
    const std::string tail = line.substr(close + 1);
    const std::size_t comment = tail.find(';');
    dropped.code = Trim(tail.substr(0, comment));
    if (comment != std::string::npos) dropped.comment = Trim(tail.substr(comment));
  }
  // Step 2: the values of the library's call text beyond those of the
  // block's call line.
  const std::vector<std::string> given = CallValues(AnalyseLine(line).callText);
  const std::vector<std::string> kept = CallValues(BlockCallLine(block));
  dropped.kept = static_cast<int>(kept.size());
  for (std::size_t i = kept.size(); i < given.size(); ++i) dropped.values.push_back(given[i]);
  return dropped;
}

std::string DroppedWords(const DroppedText& dropped, bool withComment) {
  std::string words;
  if (!dropped.code.empty()) words = "the NC code \"" + dropped.code + "\" after the call";
  if (!dropped.values.empty()) {
    std::string values;
    for (const std::string& value : dropped.values) values += (values.empty() ? "" : ",") + value;
    words += std::string(words.empty() ? "" : " and ") + "the values \"" + values +
             "\" beyond the template's " + std::to_string(dropped.kept) + " parameters";
  }
  if (withComment && !dropped.comment.empty()) {
    words += std::string(words.empty() ? "" : " and ") + "the comment \"" + dropped.comment + "\"";
  }
  return words.empty() ? "" : "the block drops " + words;
}

}  // namespace torvix::tool
