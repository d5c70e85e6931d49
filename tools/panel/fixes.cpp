// What to fix for a failed conversion of a cycle: one small rule per
// status, each naming the file and line to change.
#include <cstdlib>
#include <string>
#include <vector>

#include "panel/panel_model.h"
#include "status_text.h"

namespace torvix::tool {
namespace {

// The keys a description must hold, in the order the library reads them.
const char* const kRequiredKeys[] = {"Mname", "Dir", "Dname", "Output", "Anzp"};

// The trace line that carries the DEF count the library found.
constexpr const char* kDefCountText = "Anzahl DEF Variablen in ";

// What a fix rule is given about the failed conversion.
struct FixContext {
  const PanelModel& model;
  const CycleModel& cycle;
  bool withValues;                            // the call with values failed
  const std::vector<std::string>& diagnosis;  // the library's trace lines about it
};

// A fix rule: the fix, or "" when the status's general fix applies.
using FixRule = std::string (*)(const FixContext&);

// True when text holds a lower-case letter.
bool HasLowerCase(const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// "FILE line N" of the cycle's section.
std::string SectionPlace(const CycleModel& cycle) {
  return cycle.section.sourceFile + " line " + std::to_string(cycle.section.sectionLine);
}

// The OUTPUT header the description asks for, e.g. "OUTPUT(TAP,2)".
std::string HeaderFor(const CycleModel& cycle) {
  const std::string& version = cycle.Value("Version");
  return "OUTPUT(" + cycle.Value("Output") +
         (version.empty() || std::atoi(version.c_str()) == 0 ? "" : "," + version) + ")";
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

// 2001 and -1: the cycle is looked up under another name, or no listed
// file has its section (a cycle found in no listed file ends with the
// status of the last file's lookup: -1 when that file is in no folder).
std::string FixNotFound(const FixContext& context) {
  const CycleSection& section = context.cycle.section;
  if (section.lookupName != Upper(section.name)) {
    return "the library looks this cycle up as [" + section.lookupName +
           "]; rename the section so that it does not begin with N, / or :";
  }
  if (section.sourceIndex < 0) {
    return "no description file that wizard.ini lists has a section [" + section.lookupName + "]";
  }
  return "";
}

// 2002: a required key is missing, or a value is too long.
std::string FixDescriptionFaulty(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  for (const char* key : kRequiredKeys) {
    if (cycle.Value(key).empty()) {
      return std::string("add the key ") + key + " to [" + cycle.name() + "] in " +
             SectionPlace(cycle);
    }
  }
  return "shorten the values of [" + cycle.name() + "] in " + SectionPlace(cycle) +
         " to at most 127 characters";
}

// 800: the mask file has no text, Mname is not upper case for a call with
// values, the marker is written in another case, or there is no marker.
std::string FixMaskNotFound(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const MaskModel& mask = cycle.mask;
  const std::string& mname = cycle.Value("Mname");
  if (!mask.readable) {
    return "the mask-definition file " + mask.path + " " + mask.reason + " (data root " +
           EffectiveDataRoot(context.model.config.dataRoot.root) + "): check Dir and Dname of [" +
           cycle.name() + "] in " + SectionPlace(cycle);
  }
  if (context.withValues && HasLowerCase(mname)) {
    return "Mname = " + mname + " of [" + cycle.name() + "] in " + cycle.KeyPlace("Mname") +
           " is not upper case: a call with values upper-cases the mask file's lines and "
           "never finds it; write Mname and its //M( line in upper case";
  }
  if (!context.withValues && mask.scan.otherCaseMarkerLine != 0) {
    return "line " + std::to_string(mask.scan.otherCaseMarkerLine) + " of " + mask.path +
           " writes the marker in another case: a call without values (and reference "
           "generation) compares it as written; write //M(" +
           mname + " exactly";
  }
  return "no line //M(" + mname + " followed by DEF lines in " + mask.path;
}

// 789: the DEF count differs from Anzp.
std::string FixDefCountMismatch(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const MaskScan& scan = cycle.mask.scan;
  const std::string count = DiagnosedDefCount(context.diagnosis);
  const std::string& version = cycle.Value("Version");
  return "Anzp = " + cycle.Value("Anzp") + " in " + cycle.KeyPlace("Anzp") + ", but mask " +
         cycle.Value("Mname") + " in " + cycle.mask.path +
         (scan.markerLine != 0 ? " line " + std::to_string(scan.markerLine) : "") + " declares " +
         (count.empty() ? std::string("another number of") : count) +
         " DEF variables for Version " + (version.empty() ? "0" : version) +
         ": correct Anzp or the DEF lines (or close a version parenthesis)";
}

// 123: no OUTPUT header after the DEF lines.
std::string FixOutputBlockNotFound(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const std::string& output = cycle.Value("Output");
  const std::string header = HeaderFor(cycle);
  if (context.withValues && HasLowerCase(output)) {
    return "Output = " + output + " of [" + cycle.name() + "] in " + cycle.KeyPlace("Output") +
           " is not upper case: a call with values upper-cases the mask file's lines and "
           "never finds " +
           header + "; write Output and the header in upper case";
  }
  if (!context.withValues && cycle.mask.scan.otherCaseHeaderLine != 0) {
    return "line " + std::to_string(cycle.mask.scan.otherCaseHeaderLine) + " of " +
           cycle.mask.path +
           " writes the header in another case: a call without values (and reference "
           "generation) compares it as written; write " +
           header + " exactly";
  }
  return "no header " + header + " after the DEF lines of mask " + cycle.Value("Mname") + " in " +
         cycle.mask.path;
}

// 456: the OUTPUT block has no template line.
std::string FixCallLineNotFound(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const int header = cycle.mask.scan.headerLine;
  return "the block " + HeaderFor(cycle) + " in " + cycle.mask.path +
         (header != 0 ? " line " + std::to_string(header) : "") + " needs a line " +
         cycle.section.lookupName + "(...) before its END_OUTPUT";
}

// 2003: the call with values is too long.
std::string FixTextTooLong(const FixContext& context) {
  if (!context.withValues) return "";
  return "a call with Anzp = " + context.cycle.Value("Anzp") +
         " values is longer than the 511 bytes the library takes, or its block longer than "
         "2047 bytes";
}

struct FixEntry {
  StatusCode status;
  FixRule rule;
};

const FixEntry kFixRules[] = {
    {TORVIX_STATUS_NOT_FOUND, FixNotFound},
    {TORVIX_STATUS_FILE_NOT_FOUND, FixNotFound},
    {TORVIX_STATUS_DESCRIPTION_FAULTY, FixDescriptionFaulty},
    {TORVIX_STATUS_MASK_NOT_FOUND, FixMaskNotFound},
    {TORVIX_STATUS_DEF_COUNT_MISMATCH, FixDefCountMismatch},
    {TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND, FixOutputBlockNotFound},
    {TORVIX_STATUS_CALL_LINE_NOT_FOUND, FixCallLineNotFound},
    {TORVIX_STATUS_TEXT_TOO_LONG, FixTextTooLong},
};

}  // namespace

std::string FixFor(const PanelModel& model, const CycleModel& cycle, StatusCode status,
                   bool withValues, const std::vector<std::string>& diagnosis) {
  // Step 1: a data root that fails every conversion is the one fix.
  const DataRootSource& root = model.config.dataRoot;
  if (root.status != TORVIX_STATUS_OK && status == root.status) {
    return "every conversion fails until dh.ini gives a data root: see the data root line above";
  }
  // Step 2: the status's own rule, else its general fix.
  const FixContext context{model, cycle, withValues, diagnosis};
  for (const FixEntry& entry : kFixRules) {
    if (entry.status != status) continue;
    const std::string fix = entry.rule(context);
    if (!fix.empty()) return fix;
    break;
  }
  return DescribeStatus(status).fix;
}

}  // namespace torvix::tool
