// torvix check: converts every cycle that the configuration describes,
// prints a table of the outcomes and warns about descriptions that the
// library's rules make fail in ways an integrator would not guess.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "library_calls.h"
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

// One row of the table.
struct CheckRow {
  std::string cycle;
  StatusCode status = TORVIX_STATUS_OK;
  std::string descriptionFile;         // "-" when no listed file describes the cycle
  std::string maskFile;                // "-" when the description names none
  std::string fix;                     // empty for a cycle that converts
  std::vector<std::string> diagnosis;  // the library's trace lines about the failure
};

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

// The value of key in the cycle's section of text, or "" when absent.
std::string DescriptionValue(const std::string* text, const std::string& cycle,
                             const std::string& key) {
  std::string value;
  if (text == nullptr) return "";
  if (FindIniValue(*text, cycle, key, &value) != IniLookup::kFound) return "";
  return value;
}

// True when text holds a lower-case letter.
bool HasLowerCase(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// What to fix for a failed cycle, made concrete from its description.
std::string FixFor(const CheckRow& row, const CycleSection& cycle, const std::string* text,
                   const std::string& lookupName) {
  const std::string mname = DescriptionValue(text, lookupName, "Mname");
  const std::string output = DescriptionValue(text, lookupName, "Output");
  const std::string version = DescriptionValue(text, lookupName, "Version");
  const std::string anzp = DescriptionValue(text, lookupName, "Anzp");
  switch (row.status) {
    case TORVIX_STATUS_NOT_FOUND:
      if (!cycle.name.empty() && (cycle.name[0] == 'N' || cycle.name[0] == 'n')) {
        return "the library looks this cycle up as [" + lookupName +
               "]; rename the section so that it does not begin with N";
      }
      break;
    case TORVIX_STATUS_DESCRIPTION_FAULTY:
      for (const char* key : kRequiredKeys) {
        if (DescriptionValue(text, lookupName, key).empty()) {
          return std::string("add the key ") + key + " to [" + cycle.name + "] in " +
                 row.descriptionFile;
        }
      }
      return "shorten the values of [" + cycle.name + "] in " + row.descriptionFile +
             " to at most 127 characters";
    case TORVIX_STATUS_MASK_NOT_FOUND: {
      std::string content;
      if (!ReadFileText(row.maskFile, &content) || content.empty()) {
        return "the mask-definition file " + row.maskFile +
               " is missing or empty: check kovhome in dh.ini and Dir, Dname of [" + cycle.name +
               "]";
      }
      return "no line //M(" + mname + " followed by DEF lines in " + row.maskFile;
    }
    case TORVIX_STATUS_DEF_COUNT_MISMATCH: {
      const std::string count = DiagnosedDefCount(row.diagnosis);
      return "Anzp = " + anzp + " in " + row.descriptionFile + ", but mask " + mname + " in " +
             row.maskFile + " declares " +
             (count.empty() ? std::string("another number of") : count) +
             " DEF variables for Version " + (version.empty() ? "0" : version) +
             ": correct Anzp or the DEF lines (or close a version parenthesis)";
    }
    case TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND:
      return "no header OUTPUT(" + output +
             (version.empty() || std::atoi(version.c_str()) == 0 ? "" : "," + version) +
             ") after the DEF lines of mask " + mname + " in " + row.maskFile;
    case TORVIX_STATUS_CALL_LINE_NOT_FOUND:
      return "the block OUTPUT(" + output + ") in " + row.maskFile + " needs a line " + lookupName +
             "(...)";
    default:
      break;
  }
  return DescribeStatus(row.status).fix;
}

// Prints the rows as a table with aligned columns; a failure's fix follows
// its row.
void PrintTable(const std::vector<CheckRow>& rows) {
  const std::vector<std::string> headings = {"CYCLE", "STATUS", "STATUS NAME", "DESCRIPTION FILE",
                                             "MASK FILE"};
  std::vector<std::size_t> widths;
  for (const std::string& heading : headings) widths.push_back(heading.size());
  auto cells = [](const CheckRow& row) {
    return std::vector<std::string>{row.cycle, std::to_string(row.status),
                                    DescribeStatus(row.status).name, row.descriptionFile,
                                    row.maskFile};
  };
  for (const CheckRow& row : rows) {
    const std::vector<std::string> values = cells(row);
    for (std::size_t i = 0; i < values.size(); ++i)
      widths[i] = std::max(widths[i], values[i].size());
  }
  auto printLine = [&widths](const std::vector<std::string>& values) {
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      line += values[i];
      if (i + 1 < values.size()) line += std::string(widths[i] - values[i].size() + 2, ' ');
    }
    std::cout << line << "\n";
  };
  printLine(headings);
  for (const CheckRow& row : rows) {
    printLine(cells(row));
    if (!row.fix.empty()) std::cout << "    fix: " << row.fix << "\n";
    for (const std::string& line : row.diagnosis) std::cout << "    library: " << line << "\n";
  }
}

}  // namespace

int RunCheck(TraceSession& trace) {
  const PanelConfig config = ReadPanelConfig();
  if (config.wizardFiles == 0) {
    std::cout << "torvix: no wizard.ini in ..\\user, ..\\oem, ..\\add_on, ..\\veltra or "
                 "..\\kov2 (run from the panel's run folder or give --panel DIR)\n";
    return kExitFailed;
  }
  std::vector<CheckRow> rows;
  std::vector<std::string> warnings;
  int failures = 0;
  const std::string dataRoot = EffectiveDataRoot(config.dataRoot);
  for (const CycleSection& cycle : config.cycles) {
    CheckRow row;
    row.cycle = cycle.name;
    const Conversion conversion = ConvertLine(cycle.line, nullptr, false);
    trace.Collect(cycle.line);
    row.status = conversion.status;
    const std::string* text = SourceText(config, cycle);
    const std::string lookupName = ExtractCycleName(cycle.line);
    row.descriptionFile = text != nullptr ? cycle.sourceFile : "-";
    const std::string dir = DescriptionValue(text, lookupName, "Dir");
    const std::string dname = DescriptionValue(text, lookupName, "Dname");
    row.maskFile = dir.empty() || dname.empty() ? "-" : dataRoot + "\\" + dir + "\\" + dname;
    if (row.status != TORVIX_STATUS_OK) {
      row.diagnosis = LibraryDiagnosis(cycle.line, trace);
      row.fix = FixFor(row, cycle, text, lookupName);
      ++failures;
    }
    rows.push_back(row);

    // The warnings: names the library's rules change.
    if (!cycle.name.empty() && (cycle.name[0] == 'N' || cycle.name[0] == 'n')) {
      warnings.push_back("section [" + cycle.name +
                         "] begins with N: the library drops that "
                         "letter (and digits after it) and looks for [" +
                         lookupName + "]");
    }
    for (const char* key : {"Mname", "Output"}) {
      const std::string value = DescriptionValue(text, lookupName, key);
      if (HasLowerCase(value)) {
        warnings.push_back(std::string(key) + " = " + value + " of [" + cycle.name + "] in " +
                           cycle.sourceFile +
                           " is not upper case: conversions with values "
                           "upper-case the mask file and never find it; write it in upper "
                           "case in both files");
      }
    }
  }
  CleanupAllDllMemory();
  for (const ListedFile& file : config.files) {
    if (file.folders.empty()) {
      warnings.push_back(file.listedIn + " lists " + file.name +
                         ", but no folder (user, oem, "
                         "add_on, veltra, kov2) holds it, or only empty");
    }
  }

  PrintTable(rows);
  std::cout << "\n"
            << rows.size() << " cycles: " << rows.size() - static_cast<std::size_t>(failures)
            << " convert, " << failures << " fail\n";
  if (rows.empty()) std::cout << "no description file that wizard.ini lists holds a cycle\n";
  if (!warnings.empty()) {
    std::cout << "\nwarnings:\n";
    for (const std::string& warning : warnings) std::cout << "  " << warning << "\n";
  }
  return failures > 0 || rows.empty() ? kExitFailed : kExitOk;
}

}  // namespace torvix::tool
