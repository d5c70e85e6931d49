// The two forms of check's report.
#include "check_report.h"

#include <algorithm>
#include <cstdio>

#include "status_text.h"

namespace torvix::tool {
namespace {

// "FILE:LINE", "FILE" without a line.
std::string FileAndLine(const std::string& file, int line) {
  return line == 0 || file == "-" ? file : file + ":" + std::to_string(line);
}

// The status cell of a conversion: its code, or "-" when it did not run.
std::string StatusCell(const ConversionCheck& conversion) {
  return conversion.run ? std::to_string(conversion.status) : "-";
}

// Prints rows with aligned columns.
void PrintColumns(const std::vector<std::vector<std::string>>& rows,
                  const std::vector<std::vector<std::string>>& notes, std::ostream& out) {
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      line += rows[r][i];
      if (i + 1 < rows[r].size()) line += std::string(widths[i] - rows[r][i].size() + 2, ' ');
    }
    out << line << "\n";
    for (const std::string& note : notes[r]) out << "    " << note << "\n";
  }
}

// The fix and trace lines printed under a cycle's row.
std::vector<std::string> Notes(const CycleCheck& cycle) {
  std::vector<std::string> notes;
  const bool both = cycle.empty.status != TORVIX_STATUS_OK && cycle.values.run &&
                    cycle.values.status != TORVIX_STATUS_OK;
  const bool sameFix = both && cycle.empty.fix == cycle.values.fix;
  if (cycle.empty.status != TORVIX_STATUS_OK) {
    notes.push_back((both && !sameFix ? "fix (" + cycle.empty.line + "): " : "fix: ") +
                    cycle.empty.fix);
    for (const std::string& line : cycle.empty.diagnosis) notes.push_back("library: " + line);
  }
  if (cycle.values.run && cycle.values.status != TORVIX_STATUS_OK && !sameFix) {
    notes.push_back("fix (" + cycle.values.line + "): " + cycle.values.fix);
    for (const std::string& line : cycle.values.diagnosis) notes.push_back("library: " + line);
  }
  return notes;
}

// A JSON object member "name": value, value already written as JSON.
std::string Member(const std::string& name, const std::string& value) {
  return JsonString(name) + ": " + value;
}

// The findings as a JSON array.
std::string JsonFindings(const std::vector<Finding>& findings) {
  std::string text = "[";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& finding = findings[i];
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

int CheckResult::Failures() const {
  return static_cast<int>(std::count_if(cycles.begin(), cycles.end(), [](const CycleCheck& cycle) {
    return cycle.status != TORVIX_STATUS_OK;
  }));
}

int CheckResult::WarningCount() const {
  std::size_t count = warnings.size();
  for (const CycleCheck& cycle : cycles) count += cycle.warnings.size();
  return static_cast<int>(count);
}

void PrintText(const CheckResult& result, bool strict, std::ostream& out) {
  std::string wizards;
  for (const std::string& file : result.wizardFiles) {
    wizards += (wizards.empty() ? "" : ", ") + file;
  }
  out << "wizard.ini: " << wizards << "\n"
      << "data root: " << result.dataRoot << "\n\n";
  std::vector<std::vector<std::string>> rows = {
      {"CYCLE", "NAME()", "VALUES", "STATUS NAME", "DESCRIPTION FILE", "MASK FILE"}};
  std::vector<std::vector<std::string>> notes = {{}};
  for (const CycleCheck& cycle : result.cycles) {
    rows.push_back({cycle.name, StatusCell(cycle.empty), StatusCell(cycle.values),
                    DescribeStatus(cycle.status).name,
                    FileAndLine(cycle.descriptionFile, cycle.sectionLine),
                    FileAndLine(cycle.maskFile, cycle.maskLine)});
    notes.push_back(Notes(cycle));
  }
  PrintColumns(rows, notes, out);
  const int failures = result.Failures();
  out << "\n"
      << result.cycles.size() << " cycles: " << result.cycles.size() - failures << " convert, "
      << failures
      << " fail (NAME(): converted as reference generation does; VALUES: with Anzp "
         "values, as a panel calls it)\n";
  if (result.cycles.empty()) out << "no description file that wizard.ini lists holds a cycle\n";
  const int warnings = result.WarningCount();
  if (warnings == 0) return;
  out << "\nwarnings:\n";
  for (const Finding& finding : result.warnings) out << "  " << FindingText(finding) << "\n";
  for (const CycleCheck& cycle : result.cycles) {
    for (const Finding& finding : cycle.warnings) {
      out << "  [" << cycle.name << "] " << FindingText(finding) << "\n";
    }
  }
  if (strict) out << "--strict: " << warnings << " warnings fail the run\n";
}

void PrintJson(const CheckResult& result, std::ostream& out) {
  std::string wizards = "[";
  for (std::size_t i = 0; i < result.wizardFiles.size(); ++i) {
    wizards += (i == 0 ? "" : ", ") + JsonString(result.wizardFiles[i]);
  }
  wizards += "]";
  out << "{" << Member("wizard_ini", wizards) << ",\n "
      << Member("data_root", JsonString(result.dataRoot)) << ",\n " << JsonString("cycles")
      << ": [";
  for (std::size_t i = 0; i < result.cycles.size(); ++i) {
    const CycleCheck& cycle = result.cycles[i];
    out << (i == 0 ? "\n  {" : ",\n  {") << Member("name", JsonString(cycle.name)) << ", "
        << Member("status", std::to_string(cycle.status)) << ", "
        << Member("status_name", JsonString(DescribeStatus(cycle.status).name)) << ", "
        << Member("description_file", JsonString(cycle.descriptionFile)) << ", "
        << Member("section_line", std::to_string(cycle.sectionLine)) << ", "
        << Member("mask_file", JsonString(cycle.maskFile)) << ", "
        << Member("mask_line", std::to_string(cycle.maskLine)) << ", "
        << Member("fix", JsonString(cycle.fix)) << ", "
        << Member("warnings", JsonFindings(cycle.warnings)) << ", "
        << Member("empty_call", JsonConversion(cycle.empty)) << ", "
        << Member("value_call", JsonConversion(cycle.values)) << "}";
  }
  out << "],\n " << Member("warnings", JsonFindings(result.warnings)) << ",\n "
      << Member("failures", std::to_string(result.Failures())) << ", "
      << Member("warning_count", std::to_string(result.WarningCount())) << "}\n";
}

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t sequence = c >= 0x80 ? Utf8SequenceAt(text, i) : 0;
    if (sequence > 0) {
      json += text.substr(i, sequence);
      i += sequence - 1;
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
  }
  return json + "\"";
}

}  // namespace torvix::tool
