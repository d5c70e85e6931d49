// torvix explain LINE... | --file PROGRAM: every step of a line's conversion
// with the file positions it rests on, and the library's own status and
// block; it writes no trace.
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "interface/line_analysis.h"
#include "panel/explanation.h"
#include "support/file_text.h"
#include "support/json_text.h"
#include "support/program_text.h"
#include "support/status_text.h"

namespace torvix::tool {
namespace {

struct ExplainOptions {
  std::vector<std::string> lines;
  std::string program;  // absolute, or "-": explain each line of it that calls a cycle
  std::string format = "text";
  bool quiet = false;  // the result step only
};

// The lines to explain: the arguments, or each line of the program that
// convert offers to the library and that is a cycle call or fails before
// it is one (the line analysis refuses a line too long, a name part too
// long); a line with a zero byte is reported as convert reports it, and
// counted in *zeroLines.  False (after telling why) when the program cannot
// be read.
bool LinesToExplain(const ExplainOptions& options, std::vector<std::string>* lines,
                    int* zeroLines) {
  if (options.program.empty()) {
    *lines = options.lines;
    return true;
  }
  std::string text;
  std::string reason;
  const bool fromInput = options.program == kStandardStream;
  if (fromInput) {
    text = ReadStandardInput();
  } else if (!ReadFileText(options.program, &text, &reason)) {
    std::cerr << "torvix: " << CannotRead(options.program, reason) << "\n";
    return false;
  }
  const std::string shown = fromInput ? "standard input" : options.program;
  const Program program = ReadProgram(text);
  for (std::size_t i = 0; i < program.lines.size(); ++i) {
    const ProgramLine& line = program.lines[i];
    if (line.kind == ProgramLineKind::kZeroByte) {
      std::cerr << "torvix: " << shown << ":" << i + 1 << ":" << line.zero + 1
                << ": error: a zero byte in the line; the library would take it cut short, it "
                   "is not explained\n";
      ++*zeroLines;
      continue;
    }
    if (line.kind != ProgramLineKind::kOffered) continue;
    if (AnalyseLine(line.text).status != TORVIX_STATUS_NO_CYCLE_IN_INPUT)
      lines->push_back(line.text);
  }
  return true;
}

// The explanation as text: the line, each step, the block.
void PrintExplanation(const Explanation& explanation, bool quiet, std::ostream& out) {
  out << "explain: " << explanation.line << "\n";
  for (std::size_t i = 0; i < explanation.steps.size(); ++i) {
    const ExplainStep& step = explanation.steps[i];
    if (quiet && i + 1 < explanation.steps.size()) continue;
    out << i + 1 << ". " << step.title << "\n";
    for (const std::string& line : step.lines) out << "   " << line << "\n";
  }
  if (explanation.status == TORVIX_STATUS_OK) out << explanation.block;
}

// The explanation as a JSON object.
JsonObject JsonExplanation(const Explanation& explanation) {
  JsonObject steps = JsonObject::array();
  for (const ExplainStep& step : explanation.steps) {
    JsonObject lines = JsonObject::array();
    for (const std::string& line : step.lines) lines.push_back(LibraryTextToUtf8(line));
    steps.push_back({{"step", step.title}, {"lines", lines}});
  }
  const bool ok = explanation.status == TORVIX_STATUS_OK;
  const bool call = explanation.reading.status == TORVIX_STATUS_OK;
  const JsonObject none;
  return {{"line", LibraryTextToUtf8(explanation.line)},
          {"call", call ? JsonObject(LibraryTextToUtf8(explanation.reading.callText)) : none},
          {"cycle", call ? JsonObject(LibraryTextToUtf8(explanation.reading.cycleName)) : none},
          {"status", explanation.status},
          {"status_name", DescribeStatus(explanation.status).name},
          {"block", ok ? JsonObject(LibraryTextToUtf8(explanation.block)) : none},
          {"i_entry", ok ? JsonObject(explanation.iEntry) : none},
          {"line_count", ok ? JsonObject(explanation.lineCount) : none},
          {"fix", ok ? none : JsonObject(LibraryTextToUtf8(explanation.fix))},
          {"steps", steps}};
}

// Explains every line; exit status 1 when any line fails.
int RunExplain(const ExplainOptions& options, TraceSession& trace) {
  if (options.lines.empty() && options.program.empty()) {
    std::cerr << "torvix: explain needs a LINE or --file PROGRAM\n";
    return kExitUsage;
  }
  std::vector<std::string> lines;
  int zeroLines = 0;
  if (!LinesToExplain(options, &lines, &zeroLines)) return kExitUsage;
  // Only the cycles the lines call are read.
  std::set<std::string> wanted;
  for (const std::string& line : lines) wanted.insert(Upper(AnalyseLine(line).cycleName));
  const PanelModel model = ReadPanelModelOf(wanted);
  int status = zeroLines > 0 ? kExitFailed : kExitOk;
  JsonObject explanations = JsonObject::array();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Explanation explanation = ExplainLine(model, lines[i], trace);
    if (explanation.status != TORVIX_STATUS_OK) status = kExitFailed;
    if (options.format == "json") {
      explanations.push_back(JsonExplanation(explanation));
    } else {
      if (i > 0) std::cout << "\n";
      PrintExplanation(explanation, options.quiet, std::cout);
    }
  }
  if (options.format == "json") {
    const JsonObject document = {{"schema", 1}, {"explanations", explanations}};
    std::cout << document.dump(2) << "\n";
  }
  return status;
}

}  // namespace

Command AddExplainCommand(CLI::App& tool) {
  auto options = std::make_shared<ExplainOptions>();
  CLI::App* command = tool.add_subcommand(
      "explain",
      "Explain in English every step the library takes to convert LINE and the file position "
      "each rests on: wizard.ini files and list lines, the description's section and keys, the "
      "data root, the mask file, marker and DEF lines, the OUTPUT block and template line, how "
      "the values are placed, and the library's own status, fix and block. Writes no trace. "
      "Exit status 1 when a line does not convert.");
  CLI::Option* lineOption =
      command->add_option("LINE", options->lines, "NC program lines with a cycle call")
          ->type_name("");
  CLI::Option* fileOption = CallerPath(command->add_option(
      "--file", options->program,
      "Explain each line of this NC program (\"-\": standard input) that calls a cycle or "
      "that convert would refuse"));
  fileOption->type_name("PROGRAM");
  lineOption->excludes(fileOption);
  command->add_option("--format", options->format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT");
  AddQuietFlag(command, &options->quiet);
  return {command, [options](TraceSession& trace) { return RunExplain(*options, trace); }};
}

}  // namespace torvix::tool
