// torvix convert: single lines, lines from standard input, or a whole NC
// program.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "panel_config.h"
#include "status_text.h"
#include "tool_platform.h"

namespace torvix::tool {
namespace {

// The UTF-8 byte-order mark that an editor may put in front of a program.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// The first and the last line of a cycle-support block.
constexpr const char* kBlockStart = ";NCG#";
constexpr const char* kBlockEnd = ";#END#*NCG;*RO*;*HD*";

// One line of a program with the line end that followed it.
struct ProgramLine {
  std::string text;
  std::string end;  // "\n", "\r\n", "\r" or "" for a last line without one
};

// text without leading and trailing blanks and tabs.
std::string TrimBlanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// True when text begins with prefix, ignoring the case of a-z.
bool StartsNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    char b = prefix[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// The program split into lines; every line keeps its own line end, so
// that a program written with CR LF stays so.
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

// The block with its "\n" line ends replaced by end ("\n" when empty); the
// last line gets end itself.
std::string BlockWithLineEnd(const std::string& block, const std::string& end) {
  const std::string inner = end.empty() ? "\n" : end;
  std::string result;
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i] != '\n') {
      result.push_back(block[i]);
    } else {
      result += i + 1 == block.size() ? end : inner;
    }
  }
  return result;
}

// Prints the failure of one line to standard error.
void ReportFailure(const std::string& line, StatusCode status) {
  std::cerr << "torvix: " << line << "\n  status " << StatusReport(status);
}

// Converts the given lines (or standard input) and prints each block.
int ConvertLines(const ConvertOptions& options, TraceSession& trace) {
  std::vector<std::string> lines = options.lines;
  if (lines.empty()) {
    // Step: read standard input; empty lines are skipped, a CR before the
    // LF is dropped.
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
  }
  int exitStatus = kExitOk;
  for (const std::string& line : lines) {
    const Conversion conversion =
        ConvertLine(line, options.useRef ? &options.refFile : nullptr, options.wide);
    trace.Collect(line);
    if (conversion.status != TORVIX_STATUS_OK) {
      ReportFailure(line, conversion.status);
      exitStatus = kExitFailed;
      continue;
    }
    std::cout << conversion.block << std::flush;
  }
  CleanupAllDllMemory();
  return exitStatus;
}

// Converts a whole program: each line that converts is replaced by its
// block; lines inside existing blocks and lines that do not convert are
// copied unchanged.
int ConvertProgram(const ConvertOptions& options, TraceSession& trace) {
  std::string text;
  if (!ReadFileText(options.program, &text)) {
    std::cerr << "torvix: cannot read " << options.program << "\n";
    return kExitFileError;
  }
  // Step 0: a byte-order mark stays in front of the output and is never
  // part of the first line.
  std::string out;
  if (text.compare(0, 3, kByteOrderMark) == 0) {
    out = kByteOrderMark;
    text.erase(0, 3);
  }
  int converted = 0;
  int left = 0;
  int insideBlocks = 0;
  std::map<StatusCode, int> failures;
  std::string failureLines;
  bool inBlock = false;
  std::size_t blockOpenedAt = 0;
  const std::vector<ProgramLine> lines = SplitProgram(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ProgramLine& line = lines[i];
    const std::string trimmed = TrimBlanks(line.text);
    // Step 1: an existing cycle-support block is copied as it stands, from
    // its ";NCG#" line to its end line.
    if (inBlock || StartsNoCase(trimmed, kBlockStart)) {
      if (!inBlock) blockOpenedAt = i + 1;
      inBlock = !(inBlock && StartsNoCase(trimmed, kBlockEnd) &&
                  trimmed.size() == std::string(kBlockEnd).size());
      out += line.text + line.end;
      ++left;
      ++insideBlocks;
      continue;
    }
    // Step 2: every other line is offered to the library.
    const Conversion conversion =
        ConvertLine(line.text, options.useRef ? &options.refFile : nullptr, options.wide);
    trace.Collect("line " + std::to_string(i + 1) + ": " + line.text);
    if (conversion.status == TORVIX_STATUS_OK) {
      out += BlockWithLineEnd(conversion.block, line.end);
      ++converted;
      continue;
    }
    // Step 3: a line that does not convert stays as it is.
    out += line.text + line.end;
    ++left;
    ++failures[conversion.status];
    if (conversion.status != TORVIX_STATUS_NO_CYCLE_IN_INPUT) {
      failureLines += "  line " + std::to_string(i + 1) + ": " + line.text + " -> " +
                      std::to_string(conversion.status) + " " +
                      DescribeStatus(conversion.status).name + "\n";
    }
  }
  CleanupAllDllMemory();

  // Step 4: write the program, then the summary.
  if (options.output.empty()) {
    UseBinaryOutput(stdout);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  } else {
    std::ofstream file(PortablePath(options.output), std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    if (!file) {
      std::cerr << "torvix: cannot write " << options.output << "\n";
      return kExitFileError;
    }
  }
  std::cerr << "torvix: " << options.program << ": " << converted << " converted, " << left
            << " left unchanged (" << insideBlocks << " inside cycle-support blocks)\n";
  for (const auto& [status, count] : failures) {
    std::cerr << "  not converted: " << count << " x " << status << " "
              << DescribeStatus(status).name << "\n";
  }
  std::cerr << failureLines;
  if (inBlock) {
    std::cerr << "  warning: the cycle-support block opened in line " << blockOpenedAt
              << " has no end line; the rest of the program was copied unchanged\n";
  }
  return kExitOk;
}

}  // namespace

int RunConvert(const ConvertOptions& options, TraceSession& trace) {
  if (!options.program.empty()) return ConvertProgram(options, trace);
  return ConvertLines(options, trace);
}

}  // namespace torvix::tool
