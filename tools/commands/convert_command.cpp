// torvix convert: single lines, lines from standard input, or a whole NC
// program.
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "panel/drops.h"
#include "support/file_text.h"
#include "support/library_calls.h"
#include "support/program_text.h"
#include "support/status_text.h"
#include "support/tool_platform.h"

namespace torvix::tool {
namespace {

struct ConvertOptions {
  std::vector<std::string> lines;  // empty or "-": read lines from standard input
  std::string refFile;             // absolute; used when useRef is set
  bool useRef = false;
  bool wide = false;
  std::string program;   // absolute, or "-"; converts a whole program when set
  std::string output;    // absolute; standard output when empty
  bool verbose = false;  // also print iEntry and lineCount of every block
  bool quiet = false;    // print the blocks only
  bool strict = false;   // --file: a failed cycle call makes the exit status 1
};

// The text that opens the record of every conversion in the library's trace.
constexpr const char* kTraceRecordInput = "\nINPUT: ====> ";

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

// The non-empty lines of standard input, a CR before the LF dropped.
std::vector<std::string> StandardInputLines() {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The lines to convert: the arguments, with standard input's lines in
// place of a "-" (and of no argument at all).
std::vector<std::string> InputLines(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return StandardInputLines();
  std::vector<std::string> lines;
  bool inputRead = false;
  for (const std::string& argument : arguments) {
    if (argument != kStandardStream) {
      lines.push_back(argument);
    } else if (!inputRead) {
      // Step: standard input is read once; a second "-" finds it at its end.
      for (const std::string& line : StandardInputLines()) lines.push_back(line);
      inputRead = true;
    }
  }
  return lines;
}

// True when the trace of one export call shows that the library converted
// the line a second time: from the configuration, after the conversion from
// the reference file had failed.
bool RetriedWithoutReference(const std::string& trace) {
  const std::size_t first = trace.find(kTraceRecordInput);
  return first != std::string::npos &&
         trace.find(kTraceRecordInput, first + 1) != std::string::npos;
}

// Converts one line and keeps its trace; tells when the library retried it
// without the reference file.
Conversion ConvertAndTrace(const ConvertOptions& options, const std::string& line,
                           const std::string& heading, TraceSession& trace) {
  const Conversion conversion =
      ConvertLine(line, options.useRef ? &options.refFile : nullptr, options.wide);
  if (options.useRef && RetriedWithoutReference(trace.Current()) && !options.quiet) {
    std::cerr << "torvix: " << line << ": the conversion from " << options.refFile
              << " failed; with the trace on, the library converted the line once more "
                 "without the reference file (status "
              << conversion.status << ")\n";
  }
  trace.Collect(heading);
  return conversion;
}

// Prints the failure of one line to standard error.
void ReportFailure(const std::string& line, StatusCode status) {
  std::cerr << "torvix: " << line << "\n  status " << StatusReport(status);
}

// Prints iEntry and lineCount of a block to standard error.
void ReportEntry(const std::string& what, const Conversion& conversion) {
  std::cerr << "torvix: " << what << ": iEntry " << conversion.iEntry << ", lineCount "
            << conversion.lineCount << "\n";
}

// The 1-based column in line of what the block drops first: the NC code
// after the call, else the first value beyond the template's, else the
// comment; 1 when it cannot be found.
std::size_t DroppedColumn(const std::string& line, const DroppedText& dropped) {
  const std::size_t open = line.find('(');
  const std::size_t from = open == std::string::npos ? 0 : open;
  std::size_t at = std::string::npos;
  if (!dropped.code.empty()) {
    at = line.find(dropped.code,
                   line.find(')', from) == std::string::npos ? from : line.find(')', from));
  } else if (!dropped.values.empty()) {
    // Step: the value after the kept-th comma of the list.
    std::size_t comma = from;
    for (int i = 0; i < dropped.kept && comma != std::string::npos; ++i)
      comma = line.find(',', comma + 1);
    if (comma != std::string::npos) at = line.find_first_not_of(" \t", comma + 1);
  } else if (!dropped.comment.empty()) {
    at = line.find(';', from);
  }
  return at == std::string::npos ? 1 : at + 1;
}

// Tells on standard error what the block of line leaves out (a comment
// only with --verbose); true when it loses NC code.  A line of a program
// file is told as FILE:LINE:COL, so that an editor can jump to it.
bool ReportDropped(const ConvertOptions& options, const std::string& where, const std::string& line,
                   const Conversion& conversion, const std::string& file = "",
                   std::size_t number = 0) {
  const DroppedText dropped = FindDropped(line, conversion.block);
  const std::string words = DroppedWords(dropped, options.verbose);
  if (options.quiet || words.empty()) return dropped.LosesCode();
  if (!file.empty()) {
    std::cerr << file << ":" << number << ":" << DroppedColumn(line, dropped) << ": "
              << (dropped.LosesCode() ? "warning: " : "note: ") << where << ": " << words << "\n";
  } else {
    std::cerr << "torvix: " << (dropped.LosesCode() ? "warning: " : "") << where << ": " << words
              << "\n";
  }
  return dropped.LosesCode();
}

// Converts the given lines (or standard input) and prints each block.
int ConvertLines(const ConvertOptions& options, TraceSession& trace) {
  int exitStatus = kExitOk;
  int losing = 0;
  for (const std::string& line : InputLines(options.lines)) {
    const Conversion conversion = ConvertAndTrace(options, line, line, trace);
    if (conversion.status != TORVIX_STATUS_OK) {
      if (!options.quiet) ReportFailure(line, conversion.status);
      exitStatus = kExitFailed;
      continue;
    }
    if (options.verbose) ReportEntry(line, conversion);
    if (ReportDropped(options, line, line, conversion)) ++losing;
    std::cout << conversion.block << std::flush;
  }
  CleanupAllDllMemory();
  if (options.strict && losing > 0) {
    if (!options.quiet) std::cerr << "torvix: --strict: " << losing << " lines lose NC code\n";
    exitStatus = kExitFailed;
  }
  return exitStatus;
}

// What the conversion of a program counts, for its summary.
struct ProgramCounts {
  int converted = 0;
  int left = 0;          // lines copied unchanged
  int insideBlocks = 0;  // of them: inside existing cycle-support blocks
  int failedCalls = 0;   // cycle calls that did not convert
  int losing = 0;        // converted lines that lose NC code
  int zeroLines = 0;     // lines with a zero byte
  std::map<StatusCode, int> failures;
  std::string failureLines;
};

// Converts the line at number (one offered to the library) into out: its
// block, or the line as it stands when it does not convert.
void ConvertProgramLine(const ConvertOptions& options, const ProgramLine& line, std::size_t number,
                        const std::string& shown, TraceSession& trace, ProgramCounts* counts,
                        std::string* out) {
  const std::string where = "line " + std::to_string(number);
  const Conversion conversion =
      ConvertAndTrace(options, line.text, where + ": " + line.text, trace);
  if (conversion.status == TORVIX_STATUS_OK) {
    if (options.verbose) ReportEntry(where, conversion);
    if (ReportDropped(options, line.text, line.text, conversion, shown, number)) ++counts->losing;
    *out += BlockWithLineEnd(conversion.block, line.end);
    ++counts->converted;
    return;
  }
  *out += line.text + line.end;
  ++counts->left;
  ++counts->failures[conversion.status];
  if (conversion.status == TORVIX_STATUS_NO_CYCLE_IN_INPUT) return;
  ++counts->failedCalls;
  counts->failureLines += "  " + where + ": " + line.text + " -> " +
                          std::to_string(conversion.status) + " " +
                          DescribeStatus(conversion.status).name + "\n";
}

// Prints the summary of a program's conversion to standard error.
void ReportProgram(const std::string& shown, const Program& program, const ProgramCounts& counts,
                   bool strict) {
  std::cerr << "torvix: " << shown << ": " << counts.converted << " converted, " << counts.left
            << " left unchanged (" << counts.insideBlocks << " inside cycle-support blocks)\n";
  for (const auto& [status, count] : counts.failures) {
    std::cerr << "  not converted: " << count << " x " << status << " "
              << DescribeStatus(status).name << "\n";
  }
  std::cerr << counts.failureLines;
  if (program.openBlockLine != 0) {
    std::cerr << "  warning: the cycle-support block opened in line " << program.openBlockLine
              << " has no end line; the rest of the program was copied unchanged\n";
  }
  if (strict && counts.failedCalls > 0) {
    std::cerr << "  --strict: " << counts.failedCalls << " cycle calls failed\n";
  }
  if (strict && counts.losing > 0) {
    std::cerr << "  --strict: " << counts.losing << " lines lose NC code\n";
  }
}

// Converts a whole program: each line that converts is replaced by its
// block; lines inside existing blocks and lines that do not convert are
// copied unchanged.
int ConvertProgram(const ConvertOptions& options, TraceSession& trace) {
  std::string text;
  std::string reason;
  const bool fromInput = options.program == kStandardStream;
  const std::string shown = fromInput ? "standard input" : options.program;
  if (fromInput) {
    text = ReadStandardInput();
  } else if (!ReadFileText(options.program, &text, &reason)) {
    std::cerr << "torvix: " << CannotRead(options.program, reason) << "\n";
    return kExitUsage;
  }
  // Step 1: each line as convert takes it; a byte-order mark stays in front
  // of the output.
  const Program program = ReadProgram(text);
  std::string out = program.byteOrderMark;
  ProgramCounts counts;
  for (std::size_t i = 0; i < program.lines.size(); ++i) {
    const ProgramLine& line = program.lines[i];
    switch (line.kind) {
      case ProgramLineKind::kInBlock:
        // An existing cycle-support block is copied as it stands.
        out += line.text + line.end;
        ++counts.left;
        ++counts.insideBlocks;
        break;
      case ProgramLineKind::kZeroByte:
        // The library takes a line up to its first zero byte, so it would
        // be converted cut short; it is an error and stays as it is.
        std::cerr << "torvix: " << shown << ":" << i + 1 << ":" << line.zero + 1
                  << ": error: a zero byte in the line; it is left as it was\n";
        out += line.text + line.end;
        ++counts.left;
        ++counts.zeroLines;
        break;
      case ProgramLineKind::kOffered:
        ConvertProgramLine(options, line, i + 1, shown, trace, &counts, &out);
        break;
    }
  }
  CleanupAllDllMemory();

  // Step 2: write the program, then the summary.
  if (options.output.empty()) {
    UseBinaryOutput(stdout);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  } else if (!WriteFileText(options.output, out, &reason)) {
    std::cerr << "torvix: " << CannotWrite(options.output, reason) << "\n";
    return kExitUsage;
  }
  const bool failed =
      (options.strict && (counts.failedCalls > 0 || counts.losing > 0)) || counts.zeroLines > 0;
  if (!options.quiet) ReportProgram(shown, program, counts, options.strict);
  return failed ? kExitFailed : kExitOk;
}

// Converts what the options name.
int RunConvert(const ConvertOptions& options, TraceSession& trace) {
  // Step 1: a reference file that cannot be read would fail every line
  // with 2002 alone; say why instead.
  std::string text;
  std::string reason;
  if (options.useRef && !ReadFileText(options.refFile, &text, &reason)) {
    std::cerr << "torvix: " << CannotRead(options.refFile, reason)
              << " (every conversion from it would fail with 2002 "
              << DescribeStatus(TORVIX_STATUS_DESCRIPTION_FAULTY).name << ")\n";
    return kExitUsage;
  }
  if (!options.program.empty()) return ConvertProgram(options, trace);
  return ConvertLines(options, trace);
}

}  // namespace

Command AddConvertCommand(CLI::App& tool) {
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* command = tool.add_subcommand(
      "convert",
      "Convert cycle calls into cycle-support blocks and print them. Without LINE, or for a "
      "LINE \"-\", the lines are read from standard input (empty ones skipped). A failure "
      "prints the status, its name, meaning and fix to standard error and makes the exit "
      "status 1.");
  command
      ->add_option("LINE", options->lines,
                   "NC program lines, e.g. \"N10 DRL21(5,0,2,-8)\"; \"-\" reads standard input")
      ->type_name("");
  CLI::Option* refOption = CallerPath(command->add_option(
      "--ref", options->refFile, "Take the blocks from this reference file (see genref)"));
  refOption->type_name("FILE");
  CLI::Option* wideOption = command->add_flag(
      "--wide", options->wide,
      "Convert through the wide-string export VbCycleForWizard (8-bit text is taken in the "
      "library's code page: the system ANSI code page on Windows, Windows-1252 on Linux)");
  CLI::Option* fileOption = CallerPath(command->add_option(
      "--file", options->program,
      "Convert a whole NC program (\"-\": standard input): each line that converts is replaced "
      "by its block; lines inside existing blocks and lines that do not convert are copied "
      "unchanged; a summary goes to standard error"));
  fileOption->type_name("PROGRAM");
  CLI::Option* outputOption = CallerPath(
      command->add_option("-o,--output", options->output,
                          "Write the converted program here instead of standard output"));
  outputOption->type_name("OUT");
  CLI::Option* verboseOption =
      command->add_flag("-v,--verbose", options->verbose,
                        "Also print iEntry and lineCount of every block (to standard error)");
  CLI::Option* quietOption = AddQuietFlag(command, &options->quiet);
  command->add_flag(
      "--strict", options->strict,
      "A line whose block loses NC code (what follows the call, values beyond the "
      "template's) makes the exit status 1; with --file also a line that calls a cycle and "
      "fails");
  wideOption->excludes(refOption);
  outputOption->needs(fileOption);
  verboseOption->excludes(quietOption);
  command->get_option("LINE")->excludes(fileOption);
  return {command, [options, refOption](TraceSession& trace) {
            options->useRef = refOption->count() > 0;
            return RunConvert(*options, trace);
          }};
}

}  // namespace torvix::tool
