// Finding what a conversion leaves out of the block.
#include "panel/drops.h"

#include "panel/mask_scan.h"
#include "panel/panel_config.h"
#include "text/value_list.h"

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
  const LineReading reading = AnalyseLine(line);
  if (reading.status != TORVIX_STATUS_OK) return dropped;
  // Step 1: a ";" comment where the library's argument text ends.
  const std::size_t end = reading.argumentsEnd;
  if (end < line.size() && line[end] == ';') dropped.comment = Trim(line.substr(end));
  // Step 2: what the call text holds behind its value list's closing
  // parenthesis (the library drops it): NC code, as the call text holds it.
  const std::string& call = reading.callText;
  const std::size_t open = call.find('(');
  if (open == std::string::npos) return dropped;
  const char* values = call.c_str() + open + 1;
  const char* close = FindValueListClose(values);
  if (close != nullptr) dropped.code = close + 1;
  // Step 3: the values of the library's call text beyond those of the
  // block's call line.
  const std::vector<std::string> given = SplitValues(values);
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
