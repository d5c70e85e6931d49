// Explaining a conversion step by step from the panel model.
#include "panel/explanation.h"

#include <cstdlib>

#include "panel/drops.h"
#include "support/file_text.h"
#include "support/library_calls.h"
#include "support/status_text.h"

namespace torvix::tool {
namespace {

// The title of the step that finds the OUTPUT block.
constexpr const char* kOutputBlockStep = "output block";

// "FILE:LINE", or FILE alone without a line.
std::string Place(const std::string& file, int line) { return FilePosition(file, line); }

// Notes that the step's last line names file at line (for a viewer that
// opens it there).
void NamePlace(ExplainStep* step, const std::string& file, int line) {
  if (!file.empty() && line != 0) step->places.push_back({step->lines.size() - 1, file, line});
}

// Step 1: what the line analysis takes from the line.
ExplainStep LineStep(const Explanation& explanation) {
  ExplainStep step{"line", {}, {}};
  const LineReading& reading = explanation.reading;
  if (reading.status != TORVIX_STATUS_OK) {
    step.lines.push_back(
        "the library's line analysis ends with status " + std::to_string(reading.status) + " " +
        DescribeStatus(reading.status).name + ": " + DescribeStatus(reading.status).meaning);
    return step;
  }
  step.lines.push_back("the library reads the call " + reading.callText +
                       " (upper case, blanks and a \";\" comment removed from the values) and "
                       "looks the cycle up as [" +
                       reading.cycleName + "]");
  if (explanation.status == TORVIX_STATUS_OK) {
    const std::string dropped =
        DroppedWords(FindDropped(explanation.line, explanation.block), true);
    if (!dropped.empty()) step.lines.push_back(dropped + ": the block holds the cycle call only");
  }
  return step;
}

// Step 2: the wizard.ini files and the description files they list.
ExplainStep ListStep(const PanelConfig& config) {
  ExplainStep step{"description files", {}, {}};
  if (config.wizardFiles.empty()) {
    step.lines.push_back(
        "no wizard.ini in user, oem, add_on, veltra or kov2: no description "
        "file is listed");
  }
  for (const FolderFile& wizard : config.wizardFiles) {
    step.lines.push_back("reads " + wizard.shown);
  }
  for (const ListedFile& file : config.files) {
    std::string copies;
    for (int folder : file.folders)
      copies += (copies.empty() ? "" : ", ") + ShownPath(folder, file.name);
    step.lines.push_back("lists " + file.name + " (" + Place(file.listedIn, file.listedLine) +
                         "): " + (copies.empty() ? "in no folder" : copies));
    NamePlace(&step, file.listedIn, file.listedLine);
  }
  return step;
}

// Step 3: the section that gave the description, and its eight keys.
ExplainStep DescriptionStep(const CycleModel* cycle, const std::string& name) {
  ExplainStep step{"description", {}, {}};
  if (cycle == nullptr || cycle->section.sourceIndex < 0) {
    step.lines.push_back("no listed description file has a section [" + name + "]");
    return step;
  }
  step.lines.push_back("[" + cycle->section.lookupName + "] in " +
                       Place(cycle->section.sourceFile, cycle->section.sectionLine) +
                       ": the first listed file, and in it the first copy in search order, "
                       "that has the section");
  NamePlace(&step, cycle->section.sourceFile, cycle->section.sectionLine);
  if (!cycle->section.passedCopies.empty()) {
    std::string passed;
    for (const std::string& copy : cycle->section.passedCopies)
      passed += (passed.empty() ? "" : ", ") + copy;
    step.lines.push_back("read before it, without the section: " + passed);
  }
  for (const DescriptionKey& key : cycle->keys) {
    step.lines.push_back(key.found ? key.name + " = " + key.value + " (" +
                                         Place(cycle->section.sourceFile, key.line) + ")"
                                   : key.name + ": not set");
    if (key.found) NamePlace(&step, cycle->section.sourceFile, key.line);
  }
  return step;
}

// Step 4: the data root and where it comes from.
ExplainStep DataRootStep(const PanelConfig& config) {
  return {"data root", {DataRootText(config)}, {}};
}

// Steps 5 to 7: the mask file, the marker line and the DEF lines counted,
// the OUTPUT block and its template line.
std::vector<ExplainStep> MaskSteps(const CycleModel& cycle, const MaskScan& scan, bool withValues) {
  const MaskModel& mask = cycle.mask;
  ExplainStep file{"mask file", {}, {}};
  file.lines.push_back(mask.path == "-" ? "the description names no mask-definition file (Dir "
                                          "or Dname missing)"
                                        : mask.path + " (data root\\Dir\\Dname)" +
                                              (mask.readable ? "" : ": " + mask.reason));
  if (!mask.readable) return {file};
  ExplainStep marker{"mask", {}, {}};
  marker.lines.push_back(withValues ? "a call with values compares each line upper-cased"
                                    : "a call without values compares each line as written");
  if (scan.markerLine == 0) {
    marker.lines.push_back("no line holds //M(" + cycle.Value("Mname") + " followed by DEF lines");
    return {file, marker};
  }
  marker.lines.push_back("marker " + Place(mask.path, scan.markerLine) + ": " + scan.markerText);
  NamePlace(&marker, mask.path, scan.markerLine);
  int counted = 0;
  for (const DefLine& line : scan.defLines) {
    marker.lines.push_back("DEF " + Place(mask.path, line.line) + ": " + line.text);
    NamePlace(&marker, mask.path, line.line);
  }
  std::string names;
  for (const MaskParameter& parameter : scan.parameters) {
    if (parameter.counted) ++counted;
    names += (names.empty() ? "" : ", ") + parameter.name + parameter.version +
             (parameter.counted ? "" : " (not counted)");
  }
  const std::string& version = cycle.Value("Version");
  marker.lines.push_back(std::to_string(counted) + " DEF variables counted for Version " +
                         (version.empty() ? "0" : version) + ": " + names +
                         "; Anzp = " + cycle.Value("Anzp"));
  if (scan.endLine != 0) {
    marker.lines.push_back("line " + std::to_string(scan.endLine) +
                           " ends the DEF lines and is used up (never taken as an OUTPUT header)");
  }
  ExplainStep block{kOutputBlockStep, {}, {}};
  if (scan.headerLine == 0) {
    block.lines.push_back("no header " + scan.headerText + " after the DEF lines");
    return {file, marker, block};
  }
  block.lines.push_back("header " + Place(mask.path, scan.headerLine) + ": " + scan.headerWritten);
  NamePlace(&block, mask.path, scan.headerLine);
  if (scan.templateLine == 0) {
    block.lines.push_back("no template line " + scan.callName + "...) in the block");
  } else {
    block.lines.push_back("template " + Place(mask.path, scan.templateLine) + ": " +
                          scan.templateWritten + " (" + std::to_string(scan.stringPieces.size()) +
                          " parameters)");
    NamePlace(&block, mask.path, scan.templateLine);
  }
  return {file, marker, block};
}

// Step 7: how the line's values are placed into the template's parameters.
ExplainStep ValueStep(const Explanation& explanation, const MaskScan& scan) {
  ExplainStep step{"values", {}, {}};
  const std::string& call = explanation.reading.callText;
  const std::size_t open = call.find('(');
  const std::vector<std::string> values =
      open == std::string::npos ? std::vector<std::string>() : SplitValues(call.substr(open + 1));
  const std::vector<bool>& pieces = scan.stringPieces;
  if (values.empty()) {
    step.lines.push_back("the call has no values: each of the " + std::to_string(pieces.size()) +
                         " parameters is written empty (\"\" for a string parameter)");
    return step;
  }
  for (std::size_t i = 0; i < values.size() || i < pieces.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    if (i >= pieces.size()) {
      step.lines.push_back("value " + number + " (\"" + values[i] +
                           "\"): dropped, the template has " + std::to_string(pieces.size()) +
                           " parameters");
    } else if (i >= values.size()) {
      step.lines.push_back("parameter " + number + ": filled empty" +
                           (pieces[i] ? " (\"\", a string parameter)" : ""));
    } else {
      step.lines.push_back("parameter " + number + ": " +
                           (values[i].empty() ? std::string("empty") : values[i]));
    }
  }
  return step;
}

// The last step: the library's status, its fix and the block.
ExplainStep ResultStep(const Explanation& explanation) {
  ExplainStep step{"result", {}, {}};
  const StatusText& text = DescribeStatus(explanation.status);
  step.lines.push_back("status " + std::to_string(explanation.status) + " " + text.name + ": " +
                       text.meaning);
  if (explanation.status == TORVIX_STATUS_OK) {
    step.lines.push_back("iEntry " + std::to_string(explanation.iEntry) + ", lineCount " +
                         std::to_string(explanation.lineCount));
    return step;
  }
  step.lines.push_back("fix: " + explanation.fix);
  for (const std::string& line : explanation.diagnosis) step.lines.push_back("library: " + line);
  return step;
}

}  // namespace

Explanation ExplainLine(const PanelModel& model, const std::string& line, TraceSession& trace) {
  Explanation explanation;
  explanation.line = line;
  // Step 1: the library's own conversion, the same as convert makes.
  CleanupAllDllMemory();
  const Conversion conversion = ConvertLine(line, nullptr, false);
  trace.Collect(line);
  explanation.status = conversion.status;
  explanation.block = conversion.block;
  explanation.iEntry = conversion.iEntry;
  explanation.lineCount = conversion.lineCount;
  if (conversion.status != TORVIX_STATUS_OK) {
    explanation.diagnosis = LibraryDiagnosis(line, trace);
  }
  CleanupAllDllMemory();
  // Step 2: each step the conversion takes, from the model.
  explanation.reading = AnalyseLine(line);
  explanation.steps.push_back(LineStep(explanation));
  const CycleModel* cycle = nullptr;
  if (explanation.reading.status == TORVIX_STATUS_OK) {
    explanation.steps.push_back(ListStep(model.config));
    cycle = model.FindCycle(explanation.reading.cycleName);
    explanation.steps.push_back(DescriptionStep(cycle, explanation.reading.cycleName));
    explanation.steps.push_back(DataRootStep(model.config));
  }
  const bool withValues = CallsWithValues(explanation.reading.callText);
  if (cycle != nullptr && cycle->section.sourceIndex >= 0) {
    // The library stops at the DEF count when it finds no mask or another
    // count, and places the values only when the call line is complete.
    const bool stoppedAtMask = conversion.status == TORVIX_STATUS_MASK_NOT_FOUND ||
                               conversion.status == TORVIX_STATUS_DEF_COUNT_MISMATCH;
    // The walk for this line's call text.
    const MaskScan scan = cycle->mask.ValueScan(explanation.reading.callText);
    for (const ExplainStep& step : MaskSteps(*cycle, scan, withValues)) {
      if (step.title == kOutputBlockStep && stoppedAtMask) continue;
      explanation.steps.push_back(step);
    }
    if (conversion.status == TORVIX_STATUS_OK) {
      explanation.steps.push_back(ValueStep(explanation, scan));
    }
  }
  // Step 3: the fix of a failure, as check gives it.
  if (conversion.status != TORVIX_STATUS_OK) {
    explanation.fix =
        cycle != nullptr
            ? FixFor(model, *cycle, conversion.status, withValues, explanation.diagnosis).text
            : DescribeStatus(conversion.status).fix;
  }
  explanation.steps.push_back(ResultStep(explanation));
  return explanation;
}

}  // namespace torvix::tool
