// Reading an NC program into its lines.
#include "support/program_text.h"

#include "blockgen/block_assembly.h"
#include "reference/reference_scan.h"
#include "support/file_text.h"
#include "text/text_ops.h"

namespace torvix::tool {
namespace {

// text without leading and trailing blanks and tabs.
std::string TrimBlanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// True when text begins with prefix, ignoring the case of a-z.
bool StartsNoCase(const std::string& text, const char* prefix) {
  const std::size_t n = TextLength(prefix);
  return text.size() >= n && CompareNoCase(text.substr(0, n).c_str(), prefix) == 0;
}

// The lines of text; every line keeps its own line end.
std::vector<ProgramLine> SplitProgram(const std::string& text) {
  std::vector<ProgramLine> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    ProgramLine line;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') line.text.push_back(text[i++]);
    if (i < text.size() && text[i] == '\r') line.end.push_back(text[i++]);
    if (i < text.size() && text[i] == '\n') line.end.push_back(text[i++]);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

Program ReadProgram(const std::string& whole) {
  Program program;
  std::string text = whole;
  // A byte-order mark is never part of the first line.
  if (text.compare(0, kByteOrderMarkLength, kByteOrderMark) == 0) {
    program.byteOrderMark = kByteOrderMark;
    text.erase(0, kByteOrderMarkLength);
  }
  program.lines = SplitProgram(text);
  bool inBlock = false;
  for (std::size_t i = 0; i < program.lines.size(); ++i) {
    ProgramLine& line = program.lines[i];
    const std::string trimmed = TrimBlanks(line.text);
    // Step 1: an existing cycle-support block, from its ";NCG#" line to its
    // end line.
    if (inBlock || StartsNoCase(trimmed, kBlockOpen)) {
      if (!inBlock) program.openBlockLine = i + 1;
      inBlock = !(inBlock && StartsNoCase(trimmed, kBlockEndLine) &&
                  trimmed.size() == TextLength(kBlockEndLine));
      line.kind = ProgramLineKind::kInBlock;
      continue;
    }
    // Step 2: a zero byte.
    line.zero = line.text.find('\0');
    if (line.zero != std::string::npos) line.kind = ProgramLineKind::kZeroByte;
  }
  if (!inBlock) program.openBlockLine = 0;
  return program;
}

}  // namespace torvix::tool
