// The two forms of check's report.
#include "check_report.h"

#include <algorithm>
#include <cstdio>

#include "json_text.h"
#include "status_text.h"

namespace torvix::tool {
namespace {

// "FILE:LINE", "FILE" without a line.
std::string FileAndLine(const std::string& file, int line) {
  return line == 0 || file == "-" ? file : file + ":" + std::to_string(line);
}

// The description cell: "FILE:LINE" of the section, "-" without one.
std::string DescriptionCell(const CycleModel& cycle) {
  // A negative sourceIndex marks a cycle without a section. PrintJson makes the same test for
  // description_file, so both have to change together.
  if (cycle.section.sourceIndex < 0) return "-";
  return FileAndLine(cycle.section.sourceFile, cycle.section.sectionLine);
}

// The status cell of a conversion: its code, or "-" when it did not run.
std::string StatusCell(const ConversionCheck& conversion) {
  return conversion.run ? std::to_string(conversion.status) : "-";
}

// Prints rows with aligned columns.
void PrintColumns(const std::vector<std::vector<std::string>>& rows,
                  const std::vector<std::vector<std::string>>& notes, std::ostream& out) {
  // The first row fixes the number of columns: rows must not be empty, and no later row may have
  // more cells than the first, or widths is indexed past its end.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  // notes runs parallel to rows, so it needs an entry for each row, even if that entry is an empty
  // list.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      line += rows[r][i];
      // Pads to the column width plus two blanks: in a column 8 wide, a cell of 5 characters gets
      // 8 - 5 + 2 = 5 blanks. The last cell gets none, so lines don't end in padding.
      if (i + 1 < rows[r].size()) line += std::string(widths[i] - rows[r][i].size() + 2, ' ');
    }
    out << line << "\n";
    for (const std::string& note : notes[r]) out << "    " << note << "\n";
  }
}

// The fix and trace lines printed under a cycle's row.
std::vector<std::string> Notes(const CycleModel& cycle) {
  std::vector<std::string> notes;
  // values.status counts only if that conversion ran, hence the test of run before it.
  const bool both = cycle.empty.status != TORVIX_STATUS_OK && cycle.values.run &&
                    cycle.values.status != TORVIX_STATUS_OK;
  // When both conversions fail with the same fix, it is printed once without naming a call, and
  // the library lines of the values conversion are left out with it.
  const bool sameFix = both && cycle.empty.fix == cycle.values.fix;
  if (cycle.empty.status != TORVIX_STATUS_OK) {
    // The call's line is named only when a second, different fix follows; otherwise a plain "fix:
    // " is enough.
    notes.push_back((both && !sameFix ? "fix (" + cycle.empty.line + "): " : "fix: ") +
                    cycle.empty.fix);
    for (const std::string& line : cycle.empty.diagnosis) notes.push_back("library: " + line);
  }
  // This fix always names its line, so a row where only the call with values fails shows which
  // call is meant.
  if (cycle.values.run && cycle.values.status != TORVIX_STATUS_OK && !sameFix) {
    notes.push_back("fix (" + cycle.values.line + "): " + cycle.values.fix);
    for (const std::string& line : cycle.values.diagnosis) notes.push_back("library: " + line);
  }
  return notes;
}

// A JSON object member "name": value, value already written as JSON.
std::string Member(const std::string& name, const std::string& value) {
  // The value goes in unchanged, so text must pass through JsonString first; numbers, arrays,
  // objects and null are passed as they are.
  return JsonString(name) + ": " + value;
}

// The findings as a JSON array.
std::string JsonFindings(const std::vector<Finding>& findings) {
  std::string text = "[";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
    // The separator goes before each element but the first, so no comma trails and an empty list
    // gives "[]".
    text += (i == 0 ? "{" : ", {") + Member("file", JsonString(finding.file)) + ", " +
            Member("line", std::to_string(finding.line)) + ", " +
            Member("text", JsonString(finding.text)) + "}";
  }
  return text + "]";
}

// One conversion as a JSON object, or null when it did not run.
std::string JsonConversion(const ConversionCheck& conversion) {
  if (!conversion.run) return "null";
  return "{" + Member("line", JsonString(conversion.line)) + ", " +
         Member("status", std::to_string(conversion.status)) + ", " +
         Member("status_name", JsonString(DescribeStatus(conversion.status).name)) + ", " +
         Member("fix", JsonString(conversion.fix)) + "}";
}

}  // namespace

// Builds the header row and one row per cycle, with a parallel list of notes, and leaves the
// alignment to PrintColumns. strict changes only the closing line here; RunCheck decides the exit
// status.
void PrintText(const PanelModel& model, bool strict, std::ostream& out) {
  std::string wizards;
  for (const FolderFile& file : model.config.wizardFiles) {
    wizards += (wizards.empty() ? "" : ", ") + file.shown;
  }
  out << "wizard.ini: " << wizards << "\n"
      << "data root: " << DataRootText(model.config) << "\n\n";
  std::vector<std::vector<std::string>> rows = {
      {"CYCLE", "NAME()", "VALUES", "STATUS NAME", "DESCRIPTION FILE", "MASK FILE"}};
  // The empty first entry belongs to the header row and keeps notes[r] in step with rows[r].
  std::vector<std::vector<std::string>> notes = {{}};
  for (const CycleModel& cycle : model.cycles) {
    rows.push_back({cycle.name(), StatusCell(cycle.empty), StatusCell(cycle.values),
                    DescribeStatus(cycle.status).name, DescriptionCell(cycle),
                    FileAndLine(cycle.mask.path, cycle.mask.scan.markerLine)});
    notes.push_back(Notes(cycle));
  }
  PrintColumns(rows, notes, out);
  const int failures = model.Failures();
  // The subtraction is unsigned, so failures must not exceed the number of cycles: 5 cycles with 2
  // failures print "3 convert, 2 fail".
  out << "\n"
      << model.cycles.size() << " cycles: " << model.cycles.size() - failures << " convert, "
      << failures
      << " fail (NAME(): converted as reference generation does; VALUES: with Anzp "
         "values, as a panel calls it)\n";
  if (model.cycles.empty()) out << "no description file that wizard.ini lists holds a cycle\n";
  const int warnings = model.FindingCount();
  // Without warnings the report ends here, so the --strict line appears only when there is
  // something to fail on.
  if (warnings == 0) return;
  out << "\nwarnings:\n";
  for (const Finding& finding : model.findings) out << "  " << FindingText(finding) << "\n";
  for (const CycleModel& cycle : model.cycles) {
    for (const Finding& finding : cycle.findings) {
      out << "  [" << cycle.name() << "] " << FindingText(finding) << "\n";
    }
  }
  if (strict) out << "--strict: " << warnings << " warnings fail the run\n";
}

// Writes the object piece by piece to out, so the commas and brackets in the literals must stay
// balanced by hand. Unlike the table, it keeps file and line as separate members.
void PrintJson(const PanelModel& model, std::ostream& out) {
  std::string wizards = "[";
  for (std::size_t i = 0; i < model.config.wizardFiles.size(); ++i) {
    wizards += (i == 0 ? "" : ", ") + JsonString(model.config.wizardFiles[i].shown);
  }
  wizards += "]";
  out << "{" << Member("wizard_ini", wizards) << ",\n "
      << Member("data_root", JsonString(DataRootText(model.config))) << ",\n "
      << JsonString("cycles") << ": [";
  for (std::size_t i = 0; i < model.cycles.size(); ++i) {
    const CycleModel& cycle = model.cycles[i];
    // The opening brace carries the comma for the previous cycle; without cycles the loop writes
    // nothing and the array closes as "[]".
    out << (i == 0 ? "\n  {" : ",\n  {") << Member("name", JsonString(cycle.name())) << ", "
        << Member("status", std::to_string(cycle.status)) << ", "
        << Member("status_name", JsonString(DescribeStatus(cycle.status).name)) << ", "
        << Member("description_file",
                  JsonString(cycle.section.sourceIndex >= 0 ? cycle.section.sourceFile : "-"))
        << ", " << Member("section_line", std::to_string(cycle.section.sectionLine)) << ", "
        << Member("mask_file", JsonString(cycle.mask.path)) << ", "
        << Member("mask_line", std::to_string(cycle.mask.scan.markerLine)) << ", "
        << Member("fix", JsonString(cycle.fix)) << ", "
        << Member("warnings", JsonFindings(cycle.findings)) << ", "
        << Member("empty_call", JsonConversion(cycle.empty)) << ", "
        << Member("value_call", JsonConversion(cycle.values)) << "}";
  }
  // These are the panel's own warnings; those of a cycle stand in its object above.
  out << "],\n " << Member("warnings", JsonFindings(model.findings)) << ",\n "
      << Member("failures", std::to_string(model.Failures())) << ", "
      << Member("warning_count", std::to_string(model.FindingCount())) << "}\n";
}

}  // namespace torvix::tool
