// torvix check: converts every cycle that the configuration describes, as
// reference generation does (NAME()) and as a panel does (NAME(1,2,...)
// with Anzp values), says where the data root and every description come
// from, and warns about what changes a result unnoticed.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check_findings.h"
#include "check_report.h"
#include "commands.h"
#include "library_calls.h"
#include "mask_scan.h"
#include "panel_config.h"
#include "status_text.h"

namespace torvix::tool {
namespace {

// The keys a description must hold, in the order the library reads them.
const char* const kRequiredKeys[] = {"Mname", "Dir", "Dname", "Output", "Anzp"};

// Trace texts of the library that say why a conversion failed.
const char* const kDiagnosisMarks[] = {"ERROR:", "nicht gefunden", "Fehlerhaft"};
// The trace line that carries the DEF count the library found.
constexpr const char* kDefCountText = "Anzahl DEF Variablen in ";

// Longest input line the library takes; a longer value call is written
// with the shortest values instead.
constexpr std::size_t kLineLimit = 511;
// Most values a value call is given: any call with more is longer than the
// library takes, so more would not change its result.
constexpr int kMostValues = 1000;

// The lines of the library's trace that explain a failure, found by
// converting line once more with the trace switched on (through the run's
// own trace session when --trace is given, else through a short-lived one).
std::vector<std::string> LibraryDiagnosis(const std::string& line, TraceSession& trace) {
  std::vector<std::string> lines;
  TraceSession probe(!trace.enabled());
  TraceSession& session = trace.enabled() ? trace : probe;
  ConvertLine(line, nullptr, false);
  std::istringstream text(session.Current());
  std::string traceLine;
  while (std::getline(text, traceLine)) {
    if (traceLine.rfind("Umsezen", 0) == 0) continue;  // the bare status, already shown
    for (const char* mark : kDiagnosisMarks) {
      if (traceLine.find(mark) != std::string::npos) {
        lines.push_back(traceLine);
        break;
      }
    }
  }
  return lines;
}

// The DEF count that the library's diagnosis names, or "" when it names none.
std::string DiagnosedDefCount(const std::vector<std::string>& diagnosis) {
  for (const std::string& line : diagnosis) {
    if (line.find(kDefCountText) == std::string::npos) continue;
    const std::size_t equals = line.rfind(" = ");
    if (equals != std::string::npos) return line.substr(equals + 3);
  }
  return "";
}

// True when text holds a lower-case letter.
bool HasLowerCase(const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// The string flags of the parameters of the block's call line: "" is the
// empty value of a string parameter.
std::vector<bool> BlockStringValues(const std::string& block) {
  std::vector<std::string> lines;
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<bool> strings;
  if (lines.size() < 2) return strings;
  const std::string& call = lines[lines.size() - 2];
  const std::size_t open = call.find('(');
  if (open == std::string::npos) return strings;
  for (const std::string& value : SplitValues(call.substr(open + 1))) {
    strings.push_back(value == "\"\"");
  }
  return strings;
}

// NAME(1,2,...) with count values, a quoted one ("S3") for every string
// parameter; with the shortest values when that line is too long.
std::string ValueLine(const std::string& name, int count, const std::vector<bool>& strings) {
  for (bool shortest : {false, true}) {
    std::string line = name + "(";
    for (int i = 1; i <= count; ++i) {
      const std::string number = shortest ? "1" : std::to_string(i);
      const bool quoted = static_cast<std::size_t>(i) <= strings.size() && strings[i - 1];
      if (i > 1) line += ",";
      line += quoted ? "\"S" + number + "\"" : number;
    }
    line += ")";
    if (line.size() <= kLineLimit || shortest) return line;
  }
  return "";
}

// One conversion of check: the line, its status, its block and, for a
// failure, the library's trace lines about it.
ConversionCheck RunConversion(const std::string& line, TraceSession& trace) {
  ConversionCheck check;
  check.run = true;
  check.line = line;
  const Conversion conversion = ConvertLine(line, nullptr, false);
  trace.Collect(line);
  check.status = conversion.status;
  check.block = conversion.block;
  if (check.status != TORVIX_STATUS_OK) check.diagnosis = LibraryDiagnosis(line, trace);
  return check;
}

// What the data root line of check says, and what a failure of every
// conversion because of dh.ini is to be fixed by.
std::string DataRootText(const PanelConfig& config) {
  const DataRootSource& source = config.dataRoot;
  if (source.decidedBy < 0) {
    return "no dh.ini in user, oem, add_on, veltra or kov2 (or only empty ones): the library "
           "looks for the mask-definition files below ..\\dh";
  }
  const std::string where = config.dhFiles[source.decidedBy].shown + " line ";
  if (source.status == TORVIX_STATUS_OK) {
    return source.root + " (kovhome in " + where + std::to_string(source.line) + ")";
  }
  if (source.status == TORVIX_STATUS_NOT_FOUND) {
    return "none: " + config.dhFiles[source.decidedBy].shown +
           ", the last dh.ini the library reads, has no [DHSTART] section, so every conversion "
           "fails with 2001; add [DHSTART] with kovhome=FOLDER";
  }
  return "none: [DHSTART] of " + where + std::to_string(source.line) +
         " has no usable kovhome line, so every conversion fails with " +
         std::to_string(source.status) + "; add kovhome=FOLDER";
}

// Everything FixFor needs to know about one cycle.
struct FixContext {
  const PanelConfig& config;
  const CycleSection& cycle;
  const CycleCheck& report;
  const MaskScan& scan;
  bool maskReadable;
  std::string maskReason;
};

// What to fix for a conversion of the cycle that failed with status;
// withValues tells which of the two conversions it was.
std::string FixFor(const FixContext& context, const ConversionCheck& conversion, bool withValues) {
  const PanelConfig& config = context.config;
  const CycleSection& cycle = context.cycle;
  const CycleCheck& report = context.report;
  const MaskScan& scan = context.scan;
  const std::string mname = DescriptionValue(config, cycle, "Mname");
  const std::string output = DescriptionValue(config, cycle, "Output");
  const std::string version = DescriptionValue(config, cycle, "Version");
  const std::string anzp = DescriptionValue(config, cycle, "Anzp");
  const std::string where = cycle.sourceFile + " line " + std::to_string(cycle.sectionLine);
  // The file and line of the key line that gives key.
  auto keyAt = [&config, &cycle, &where](const char* key) {
    const std::string* text = SourceText(config, cycle);
    const int line = text == nullptr ? 0 : KeyLine(*text, cycle.lookupName, key);
    return line == 0 ? where : cycle.sourceFile + " line " + std::to_string(line);
  };
  const std::string maskAt = report.maskFile;
  if (config.dataRoot.status != TORVIX_STATUS_OK && conversion.status == config.dataRoot.status) {
    return "every conversion fails until dh.ini gives a data root: see the data root line above";
  }
  switch (conversion.status) {
    case TORVIX_STATUS_NOT_FOUND:
    case TORVIX_STATUS_FILE_NOT_FOUND:
      // A cycle found in no listed file ends with the status of the last
      // file's lookup: -1 when that file is in no folder.
      if (cycle.lookupName != Upper(cycle.name)) {
        return "the library looks this cycle up as [" + cycle.lookupName +
               "]; rename the section so that it does not begin with N, / or :";
      }
      if (cycle.sourceIndex < 0) {
        return "no description file that wizard.ini lists has a section [" + cycle.lookupName + "]";
      }
      break;
    case TORVIX_STATUS_DESCRIPTION_FAULTY:
      for (const char* key : kRequiredKeys) {
        if (DescriptionValue(config, cycle, key).empty()) {
          return std::string("add the key ") + key + " to [" + cycle.name + "] in " + where;
        }
      }
      return "shorten the values of [" + cycle.name + "] in " + where +
             " to at most 127 characters";
    case TORVIX_STATUS_MASK_NOT_FOUND:
      if (!context.maskReadable) {
        return "the mask-definition file " + maskAt + " " + context.maskReason + " (data root " +
               EffectiveDataRoot(config.dataRoot.root) + "): check Dir and " + "Dname of [" +
               cycle.name + "] in " + where;
      }
      if (withValues && HasLowerCase(mname)) {
        return "Mname = " + mname + " of [" + cycle.name + "] in " + keyAt("Mname") +
               " is not upper case: a call with values upper-cases the mask file's lines and "
               "never finds it; write Mname and its //M( line in upper case";
      }
      if (!withValues && scan.otherCaseMarkerLine != 0) {
        return "line " + std::to_string(scan.otherCaseMarkerLine) + " of " + maskAt +
               " writes the marker in another case: a call without values (and reference "
               "generation) compares it as written; write //M(" +
               mname + " exactly";
      }
      return "no line //M(" + mname + " followed by DEF lines in " + maskAt;
    case TORVIX_STATUS_DEF_COUNT_MISMATCH: {
      const std::string count = DiagnosedDefCount(conversion.diagnosis);
      return "Anzp = " + anzp + " in " + keyAt("Anzp") + ", but mask " + mname + " in " + maskAt +
             (scan.markerLine != 0 ? " line " + std::to_string(scan.markerLine) : "") +
             " declares " + (count.empty() ? std::string("another number of") : count) +
             " DEF variables for Version " + (version.empty() ? "0" : version) +
             ": correct Anzp or the DEF lines (or close a version parenthesis)";
    }
    case TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND: {
      const std::string header =
          "OUTPUT(" + output +
          (version.empty() || std::atoi(version.c_str()) == 0 ? "" : "," + version) + ")";
      if (withValues && HasLowerCase(output)) {
        return "Output = " + output + " of [" + cycle.name + "] in " + keyAt("Output") +
               " is not upper case: a call with values upper-cases the mask file's lines and "
               "never finds " +
               header + "; write Output and the header in upper case";
      }
      if (!withValues && scan.otherCaseHeaderLine != 0) {
        return "line " + std::to_string(scan.otherCaseHeaderLine) + " of " + maskAt +
               " writes the header in another case: a call without values (and reference "
               "generation) compares it as written; write " +
               header + " exactly";
      }
      return "no header " + header + " after the DEF lines of mask " + mname + " in " + maskAt;
    }
    case TORVIX_STATUS_CALL_LINE_NOT_FOUND: {
      const std::string header =
          "OUTPUT(" + output +
          (version.empty() || std::atoi(version.c_str()) == 0 ? "" : "," + version) + ")";
      return "the block " + header + " in " + maskAt +
             (scan.headerLine != 0 ? " line " + std::to_string(scan.headerLine) : "") +
             " needs a line " + cycle.lookupName + "(...) before its END_OUTPUT";
    }
    case TORVIX_STATUS_TEXT_TOO_LONG:
      if (withValues) {
        return "a call with Anzp = " + anzp +
               " values is longer than the 511 bytes the library "
               "takes, or its block longer than 2047 bytes";
      }
      break;
    default:
      break;
  }
  return DescribeStatus(conversion.status).fix;
}

// Reads and scans the cycle's mask-definition file.
MaskScan ScanCycleMask(const PanelConfig& config, const CycleSection& cycle,
                       const std::string& maskFile, std::string* text, bool* readable,
                       std::string* reason) {
  MaskRequest request;
  request.mname = DescriptionValue(config, cycle, "Mname");
  request.output = DescriptionValue(config, cycle, "Output");
  request.version = std::atoi(DescriptionValue(config, cycle, "Version").c_str());
  request.cycleName = cycle.lookupName;
  // Step: the text as the library reads it; why it has none, in words.
  *readable = maskFile != "-" && ReadLibraryText(maskFile, text);
  std::string ignored;
  if (maskFile == "-") {
    *reason = "is not named";
  } else if (!*readable && ReadFileText(maskFile, &ignored, reason)) {
    *reason = "is empty";
  } else if (!*readable) {
    *reason = "cannot be read (" + *reason + ")";
  }
  return *readable ? ScanMaskText(*text, request) : MaskScan();
}

}  // namespace

int RunCheck(const CheckOptions& options, TraceSession& trace) {
  const PanelConfig config = ReadPanelConfig();
  if (config.wizardFiles.empty()) {
    std::cerr << "torvix: no wizard.ini in ..\\user, ..\\oem, ..\\add_on, ..\\veltra or "
                 "..\\kov2 (run from the panel's run folder or give --panel DIR)\n";
    return kExitUsage;
  }
  CheckResult result;
  result.dataRoot = DataRootText(config);
  for (const FolderFile& wizard : config.wizardFiles) result.wizardFiles.push_back(wizard.shown);

  // Step 1: what concerns the panel as a whole.
  for (const Finding& finding : ListFindings(config)) result.warnings.push_back(finding);
  for (const Finding& finding : PanelCommentFindings(config)) result.warnings.push_back(finding);
  auto addUtf8 = [&result](const std::string& shown, const std::string& text) {
    for (const Finding& finding : Utf8Findings(shown, text)) result.warnings.push_back(finding);
  };
  for (const FolderFile& file : config.wizardFiles) addUtf8(file.shown, file.text);
  for (const FolderFile& file : config.dhFiles) addUtf8(file.shown, file.text);
  for (const ListedFile& file : config.files) {
    for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
      addUtf8(ShownPath(file.folders[copy], file.name), file.texts[copy]);
    }
  }

  // Step 2: every cycle, converted both ways.
  CleanupAllDllMemory();
  const std::string dataRoot = EffectiveDataRoot(config.dataRoot.root);
  std::set<std::string> scannedMasks;
  for (const CycleSection& cycle : config.cycles) {
    CycleCheck report;
    report.name = cycle.name;
    report.descriptionFile = cycle.sourceIndex >= 0 ? cycle.sourceFile : "-";
    report.sectionLine = cycle.sectionLine;
    const std::string dir = DescriptionValue(config, cycle, "Dir");
    const std::string dname = DescriptionValue(config, cycle, "Dname");
    report.maskFile = dir.empty() || dname.empty() ? "-" : dataRoot + "\\" + dir + "\\" + dname;
    std::string maskText;
    std::string maskReason;
    bool maskReadable = false;
    const MaskScan scan =
        ScanCycleMask(config, cycle, report.maskFile, &maskText, &maskReadable, &maskReason);
    report.maskLine = scan.markerLine;
    if (maskReadable && scannedMasks.insert(report.maskFile).second) {
      addUtf8(report.maskFile, maskText);
    }

    report.empty = RunConversion(cycle.line, trace);
    const int anzp = std::atoi(DescriptionValue(config, cycle, "Anzp").c_str());
    if (anzp > 0) {
      const std::vector<bool> strings = report.empty.status == TORVIX_STATUS_OK
                                            ? BlockStringValues(report.empty.block)
                                            : scan.stringPieces;
      report.values =
          RunConversion(ValueLine(cycle.name, std::min(anzp, kMostValues), strings), trace);
    }
    report.status =
        report.empty.status != TORVIX_STATUS_OK ? report.empty.status : report.values.status;

    const FixContext context{config, cycle, report, scan, maskReadable, maskReason};
    if (report.empty.status != TORVIX_STATUS_OK)
      report.empty.fix = FixFor(context, report.empty, false);
    if (report.values.status != TORVIX_STATUS_OK) {
      report.values.fix = FixFor(context, report.values, true);
    }
    report.fix = report.empty.status != TORVIX_STATUS_OK ? report.empty.fix : report.values.fix;
    report.warnings = CycleFindings(config, cycle, report.maskFile, scan);
    result.cycles.push_back(report);
  }
  CleanupAllDllMemory();

  // Step 3: the report and the verdict.
  if (options.json) {
    PrintJson(result, std::cout);
  } else {
    PrintText(result, options.strict, std::cout);
  }
  if (result.Failures() > 0 || result.cycles.empty()) return kExitFailed;
  return options.strict && result.WarningCount() > 0 ? kExitFailed : kExitOk;
}

}  // namespace torvix::tool
