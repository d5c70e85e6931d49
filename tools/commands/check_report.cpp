// The forms of check's report.
#include "commands/check_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "support/file_text.h"
#include "support/json_text.h"
#include "support/session.h"
#include "support/status_text.h"

namespace torvix::tool {
namespace {

// Terminal colours of the severities, and the reset.
constexpr const char* kErrorColor = "\033[1;31m";
// ANSI escape sequences: 1 is bold, 33 yellow and, for errors above, 31 red. They are written only
// when the report's color flag is set.
constexpr const char* kWarningColor = "\033[1;33m";
constexpr const char* kResetColor = "\033[0m";

// "FILE:LINE" as the caller reaches the file; "-" without a file.
std::string FileAndLine(const std::string& file, int line) {
  // A path that is already "-" stays as it is instead of going through DisplayPath, so a table
  // cell for a missing file reads the same in both cases.
  if (file.empty() || file == "-") return "-";
  const std::string shown = DisplayPath(file);
  return line == 0 ? shown : shown + ":" + std::to_string(line);
}

// The position of a finding: "FILE:LINE:COL", the parts it has.
std::string Position(const Finding& finding) {
  // The empty result tells DiagnosticText to leave out the ": " that would otherwise follow the
  // position.
  if (finding.file.empty()) return "";
  std::string position = DisplayPath(finding.file);
  if (finding.line != 0) position += ":" + std::to_string(finding.line);
  // A column is added only behind a line; alone it would be read as the line number.
  if (finding.line != 0 && finding.column != 0) position += ":" + std::to_string(finding.column);
  return position;
}

// The status cell of a conversion: its code, or "-" when it did not run.
std::string StatusCell(const ConversionCheck& conversion) {
  return conversion.run ? std::to_string(conversion.status) : "-";
}

// The description cell: the key line at fault when a fix names one, else
// the section line; "-" without a description.
std::string DescriptionCell(const CycleModel& cycle) {
  // A negative sourceIndex marks a cycle without a section; PrintJson uses the same test before it
  // names a description file.
  if (cycle.section.sourceIndex < 0) return "-";
  const Fix& fix = cycle.FirstFix();
  const std::string file = PanelFile(cycle.section.sourceFile);
  // The section's file goes through PanelFile before the comparison with the fix's file. A fix
  // that names another file, or no line, falls through to the section line.
  if (fix.file == file && fix.line != 0) return FileAndLine(file, fix.line);
  return FileAndLine(file, cycle.section.sectionLine);
}

// Prints rows with aligned columns.
void PrintColumns(const std::vector<std::vector<std::string>>& rows, std::ostream& out) {
  // The first row decides the number of columns. The rows must therefore not be empty and no row
  // may have more cells than the first, as widths is indexed by cell. PrintText always puts its
  // header row first, so this holds without any cycle too.
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const std::vector<std::string>& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Each cell is padded to its column's width plus two blanks: "0" under the six characters of
      // "NAME()" gets 6 - 1 + 2 = 7 blanks if nothing in the column is wider. The last cell gets
      // none, so lines do not end in blanks.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    out << line << "\n";
  }
}

// Longest source line the text report shows whole; a longer one is cut
// around the column.
constexpr std::size_t kShownLineLimit = 160;

// The source line of the finding and a caret under its column (a "~" run
// to its end column when that is known), as compilers show them; "" when
// the finding has no line or the file has no such line.
std::string SourceExcerpt(const Finding& finding, SourceFiles& sources) {
  if (finding.line == 0 || finding.file.empty()) return "";
  std::string line = sources.Line(finding.file, finding.line);
  // Line gives "" for a blank line as well as for one past the end, so neither gets an excerpt.
  if (line.empty()) return "";
  // Columns count from 1; an unknown column (0) puts the caret under the first character.
  std::size_t column = finding.column == 0 ? 1 : static_cast<std::size_t>(finding.column);
  // Step: a long line is shown from a little before the column on.
  std::string lead;
  if (line.size() > kShownLineLimit) {
    // Keeps 39 characters before the column. Column 100 gives from = 60, and the column becomes 40
    // within the cut text; up to column 40 the line is shown from its start.
    const std::size_t from = column > 40 ? column - 40 : 0;
    line = line.substr(from, kShownLineLimit);
    column -= from;
    if (from > 0) lead = "...";
    line += "...";
  }
  const std::string number = std::to_string(finding.line);
  std::string marks;
  // Writes one mark for each character before the column. Tabs are copied as tabs, so the caret
  // lines up whatever tab width the terminal uses. The second condition stops the marks at the end
  // of the text when the column lies beyond it.
  for (std::size_t i = 0; i + 1 < column && i < line.size(); ++i) {
    marks.push_back(line[i] == '\t' ? '\t' : ' ');
  }
  // The leading "..." of a cut line takes up three places, which the marks line must fill with
  // blanks too.
  marks = std::string(lead.size(), ' ') + marks + "^";
  // The end column is the one after the last marked character: column 5 with end column 9 gives
  // "^~~~", which covers 5 to 8. A range that ends on another line gets the caret alone.
  if (finding.endColumn > finding.column &&
      (finding.endLine == 0 || finding.endLine == finding.line)) {
    marks += std::string(static_cast<std::size_t>(finding.endColumn - finding.column - 1), '~');
  }
  // The second line has as many blanks as the line number has digits, so that both bars stand
  // under each other.
  return " " + number + " | " + lead + line + "\n " + std::string(number.size(), ' ') + " | " +
         marks + "\n";
}

// One finding as a diagnostic line, its source line with a caret and its
// notes indented below it.
std::string DiagnosticText(const Finding& finding, bool color, SourceFiles& sources) {
  const std::string position = Position(finding);
  const char* severity = SeverityName(finding.severity());
  std::string text = position.empty() ? "" : position + ": ";
  if (color) {
    // The reset follows the severity word at once, so the rest of the line keeps the terminal's
    // own colour.
    text += std::string(finding.severity() == Severity::kError ? kErrorColor : kWarningColor) +
            severity + kResetColor;
  } else {
    text += severity;
  }
  text += ": ";
  if (!finding.cycle.empty()) text += "[" + finding.cycle + "] ";
  text += finding.text + " [" + finding.rule + "]\n";
  text += SourceExcerpt(finding, sources);
  for (const std::string& note : finding.notes) text += "    library: " + note + "\n";
  return text;
}

// A JSON object member "name": value, value already written as JSON.
std::string Member(const std::string& name, const std::string& value) {
  // Only the name is quoted here. Texts must come through JsonString, while numbers, null, objects
  // and arrays are passed as they are.
  return JsonString(name) + ": " + value;
}

// A number, or null for 0.
std::string NumberOrNull(int value) { return value == 0 ? "null" : std::to_string(value); }

// A path as the caller reaches it, or null.
std::string PathOrNull(const std::string& file) {
  return file.empty() || file == "-" ? "null" : JsonString(DisplayPath(file));
}

// A text, or null for "".
std::string TextOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

// One conversion as a JSON object, or null when it did not run.
std::string JsonConversion(const ConversionCheck& conversion) {
  // The whole object becomes null, so that a reader cannot take the status of a call that never
  // ran for a result.
  if (!conversion.run) return "null";
  return "{" + Member("line", JsonString(conversion.line)) + ", " +
         Member("status", std::to_string(conversion.status)) + ", " +
         Member("status_name", JsonString(DescribeStatus(conversion.status).name)) + ", " +
         Member("fix", TextOrNull(conversion.fix.text)) + "}";
}

// One finding as a JSON object.
std::string JsonFinding(const Finding& finding) {
  // Stays empty without notes, which makes the member an empty array rather than null.
  std::string notes;
  for (const std::string& note : finding.notes)
    notes += (notes.empty() ? "" : ", ") + JsonString(note);
  return "{" + Member("rule", JsonString(finding.rule)) + ", " +
         Member("severity", JsonString(SeverityName(finding.severity()))) + ", " +
         Member("file", PathOrNull(finding.file)) + ", " +
         Member("line", NumberOrNull(finding.line)) + ", " +
         Member("column", NumberOrNull(finding.column)) + ", " +
         Member("end_line", NumberOrNull(finding.endLine)) + ", " +
         Member("end_column", NumberOrNull(finding.endColumn)) + ", " +
         Member("cycle", TextOrNull(finding.cycle)) + ", " +
         Member("fix", TextOrNull(finding.fix)) + ", " +
         Member("message", JsonString(finding.text)) + ", " + Member("notes", "[" + notes + "]") +
         "}";
}

// The path as a relative URI reference ("/" between folders, other bytes
// than letters, digits and -._~/ percent-encoded), or a file URI when it is
// absolute.
std::string PathUri(const std::string& path) {
  std::string portable = PortablePath(path);
  std::string uri;
  // The bytes must be unsigned: std::isalnum is undefined for negative values, and a negative char
  // would print more than two hex digits below.
  for (unsigned char c : portable) {
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri.push_back(static_cast<char>(c));
    } else {
      // Room for "%", two hex digits and the terminating null; a blank becomes "%20".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  if (!uri.empty() && uri[0] == '/') return "file://" + uri;
  // Step: a Windows path with a drive letter ("C%3A/...") becomes a file URI.
  if (uri.size() > 4 && uri.compare(1, 3, "%3A") == 0)
    return "file:///" + uri.substr(0, 1) + ":" + uri.substr(4);
  return uri;
}

// The SARIF level of a severity.
const char* SarifLevel(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

}  // namespace

// Counted anew at each call, so the number follows the findings as RunCheck replaces them after
// suppression and the baseline. A count taken earlier would include findings that are no longer
// reported.
int CheckReport::Errors() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const Finding* f) {
    return f->severity() == Severity::kError;
  }));
}

// Whatever is not an error counts as a warning, so the two numbers add up to the findings
// reported.
int CheckReport::Warnings() const { return static_cast<int>(findings.size()) - Errors(); }

// An empty select list stands for all rules, and ignore wins over select: select T101,T204 with
// ignore T204 leaves T101 only. Ids are compared exactly, which works for options typed in lower
// case because RuleIds has brought them to upper case. The result keeps the order of AllFindings
// and holds its pointers, not copies.
std::vector<const Finding*> SelectFindings(const PanelModel& model,
                                           const std::vector<std::string>& select,
                                           const std::vector<std::string>& ignore) {
  std::vector<const Finding*> shown;
  for (const Finding* finding : model.AllFindings()) {
    const bool selected =
        select.empty() || std::find(select.begin(), select.end(), finding->rule) != select.end();
    const bool ignored = std::find(ignore.begin(), ignore.end(), finding->rule) != ignore.end();
    if (selected && !ignored) shown.push_back(finding);
  }
  return shown;
}

// The numbers of converted and failed cycles come from the model, so --select, --ignore,
// suppression and the baseline do not change them. The error and warning totals at the end count
// only the findings still in the report. With quiet set, only the findings are printed.
void PrintText(const CheckReport& report, std::ostream& out) {
  const PanelModel& model = report.model;
  if (!report.quiet) {
    std::string wizards;
    for (const FolderFile& file : model.config.wizardFiles) {
      wizards += (wizards.empty() ? "" : ", ") + DisplayPath(PanelFile(file.shown));
    }
    out << "wizard.ini: " << wizards << "\n"
        << "data root: " << DataRootText(model.config) << "\n\n";
    // The header is also the row that gives PrintColumns its number of columns.
    std::vector<std::vector<std::string>> rows = {
        {"CYCLE", "NAME()", "VALUES", "STATUS NAME", "DESCRIPTION", "MASK"}};
    for (const CycleModel& cycle : model.cycles) {
      // Both calls have their own status cell, but the name describes cycle.status, the status of
      // the cycle as a whole.
      rows.push_back({cycle.name(), StatusCell(cycle.empty), StatusCell(cycle.values),
                      DescribeStatus(cycle.status).name, DescriptionCell(cycle),
                      FileAndLine(cycle.mask.path, cycle.mask.scan.markerLine)});
    }
    PrintColumns(rows, out);
    const int failures = model.Failures();
    out << "\n"
        << model.cycles.size() << " cycles: " << model.cycles.size() - failures << " convert, "
        << failures
        << " fail (NAME(): converted as reference generation does; VALUES: with Anzp "
           "values, as a panel calls it)\n";
    // Without cycles RunCheck returns kExitFailed, unless it writes a baseline, even when no
    // finding is an error; this line gives the reader the reason.
    if (model.cycles.empty()) out << "no description file that wizard.ini lists holds a cycle\n";
    if (!report.findings.empty()) out << "\n";
  }
  // One SourceFiles serves the whole loop, so a file with many findings is read once.
  SourceFiles sources;
  for (const Finding* finding : report.findings)
    out << DiagnosticText(*finding, report.color, sources);
  if (report.quiet) return;
  out << (report.findings.empty() ? "" : "\n") << report.Errors() << " errors, "
      << report.Warnings() << " warnings";
  if (report.strict && report.Warnings() > 0) out << " (--strict: warnings fail the run)";
  if (report.suppressed > 0)
    out << "; " << report.suppressed << " silenced by \"; torvix: ignore\"";
  if (report.baselined > 0) out << "; " << report.baselined << " known in the baseline left out";
  out << "\n";
}

// Ignores the quiet and color settings: the object has the same members in every run. As in the
// text report, failures comes from the model, while errors and warnings count the findings left
// after filtering.
void PrintJson(const CheckReport& report, std::ostream& out) {
  const PanelModel& model = report.model;
  const DataRootSource& root = model.config.dataRoot;
  std::string wizards;
  for (const FolderFile& file : model.config.wizardFiles) {
    wizards += (wizards.empty() ? "" : ", ") + JsonString(DisplayPath(PanelFile(file.shown)));
  }
  // decidedBy is an index into dhFiles and negative when no file decided, so it must be tested
  // before it is used.
  const std::string source =
      root.decidedBy < 0
          ? "null"
          : "{" +
                Member("file", PathOrNull(PanelFile(model.config.dhFiles[root.decidedBy].shown))) +
                ", " + Member("line", NumberOrNull(root.line)) + "}";
  // data_root is null unless the root was resolved with TORVIX_STATUS_OK; data_root_text is
  // written in either case, so a reader always has the explanation.
  out << "{" << Member("schema", "1") << ",\n " << Member("wizard_ini", "[" + wizards + "]")
      << ",\n "
      << Member("data_root", root.status == TORVIX_STATUS_OK
                                 ? JsonString(DisplayPath(EffectiveDataRoot(root.root)))
                                 : "null")
      << ", " << Member("data_root_source", source) << ", "
      << Member("data_root_text", JsonString(DataRootText(model.config))) << ",\n "
      << JsonString("cycles") << ": [";
  for (std::size_t i = 0; i < model.cycles.size(); ++i) {
    const CycleModel& cycle = model.cycles[i];
    const bool described = cycle.section.sourceIndex >= 0;
    // The separator is written before each element, not after it, because JSON allows no comma
    // behind the last one. The findings below do the same.
    out << (i == 0 ? "\n  {" : ",\n  {") << Member("name", JsonString(cycle.name())) << ", "
        << Member("status", std::to_string(cycle.status)) << ", "
        << Member("status_name", JsonString(DescribeStatus(cycle.status).name)) << ", "
        << Member("description_file",
                  described ? PathOrNull(PanelFile(cycle.section.sourceFile)) : "null")
        << ", " << Member("section_line", NumberOrNull(cycle.section.sectionLine)) << ", "
        << Member("mask_file", PathOrNull(cycle.mask.path)) << ", "
        << Member("mask_line", NumberOrNull(cycle.mask.scan.markerLine)) << ", "
        << Member("fix", TextOrNull(cycle.FirstFix().text)) << ", "
        << Member("empty_call", JsonConversion(cycle.empty)) << ", "
        << Member("value_call", JsonConversion(cycle.values)) << "}";
  }
  out << "],\n " << JsonString("findings") << ": [";
  for (std::size_t i = 0; i < report.findings.size(); ++i) {
    out << (i == 0 ? "\n  " : ",\n  ") << JsonFinding(*report.findings[i]);
  }
  out << "],\n " << Member("failures", std::to_string(model.Failures())) << ", "
      << Member("errors", std::to_string(report.Errors())) << ", "
      << Member("warnings", std::to_string(report.Warnings())) << ", "
      << Member("suppressed", std::to_string(report.suppressed)) << ", "
      << Member("baselined", std::to_string(report.baselined)) << "}\n";
}

// The texts of the rules and results are built first and written in one go at the end. The exit
// status is part of the output, so report.exitStatus must be set before the call, as RunCheck
// does.
void PrintSarif(const CheckReport& report, std::ostream& out) {
  const std::vector<Rule>& rules = Rules();
  std::string ruleList;
  for (const Rule& rule : rules) {
    ruleList +=
        std::string(ruleList.empty() ? "\n" : ",\n") + "        {" +
        Member("id", JsonString(rule.id)) + ", " + Member("name", JsonString(rule.name)) + ", " +
        Member("shortDescription", "{" + Member("text", JsonString(rule.summary)) + "}") + ", " +
        Member(
            "fullDescription",
            "{" + Member("text", JsonString(std::string(rule.summary) + ": " + rule.why)) + "}") +
        ", " +
        Member("help", "{" +
                           Member("text", JsonString(std::string("Example: ") + rule.example +
                                                     ". Fix: " + rule.fix + ".")) +
                           "}") +
        ", " +
        Member("defaultConfiguration",
               "{" + Member("level", JsonString(SarifLevel(rule.severity))) + "}") +
        "}";
  }
  std::string results;
  SourceFiles sources;
  // Shared by all results: Fingerprint uses it to number findings that are otherwise alike, so a
  // new map per finding would give them the same fingerprint.
  std::map<std::string, int> seen;
  for (const Finding* finding : report.findings) {
    // ruleIndex is the position in the driver's rules array. It matches because ruleList was
    // written from the same vector in the same order; sorting or filtering one alone would point
    // results at the wrong rule.
    std::size_t index = 0;
    while (index < rules.size() && finding->rule != rules[index].id) ++index;
    std::string message = finding->cycle.empty() ? "" : "[" + finding->cycle + "] ";
    message += finding->text;
    for (const std::string& note : finding->notes) message += "\nlibrary: " + note;
    std::string result =
        "{" + Member("ruleId", JsonString(finding->rule)) + ", " +
        Member("ruleIndex", std::to_string(index)) + ", " +
        Member("level", JsonString(SarifLevel(finding->severity()))) + ", " +
        Member("message", "{" + Member("text", JsonString(message)) + "}") + ", " +
        Member("partialFingerprints",
               "{" + Member("torvixFinding/v1", JsonString(Fingerprint(*finding, sources, &seen))) +
                   "}");
    // The fix goes into the property bag as plain text, and the bag is left out when there is
    // none.
    if (!finding->fix.empty()) {
      result += ", " + Member("properties", "{" + Member("fix", JsonString(finding->fix)) + "}");
    }
    // A finding without a file gets no locations member at all, only its message.
    if (!finding->file.empty()) {
      // A finding about a whole file is given its first line, so that every
      // result has a region to annotate.
      std::string region =
          "{" + Member("startLine", std::to_string(finding->line == 0 ? 1 : finding->line));
      if (finding->line != 0 && finding->column != 0)
        region += ", " + Member("startColumn", std::to_string(finding->column));
      if (finding->endLine != 0)
        region += ", " + Member("endLine", std::to_string(finding->endLine));
      if (finding->endColumn != 0)
        region += ", " + Member("endColumn", std::to_string(finding->endColumn));
      // The region's brace is closed only here, since the members added before it are optional.
      region = ", " + Member("region", region + "}");
      result +=
          ", " +
          Member("locations",
                 "[{" +
                     Member("physicalLocation",
                            "{" +
                                Member("artifactLocation",
                                       "{" +
                                           Member("uri",
                                                  JsonString(PathUri(DisplayPath(finding->file)))) +
                                           "}") +
                                region + "}") +
                     "}]");
    }
    results += std::string(results.empty() ? "\n" : ",\n") + "    " + result + "}";
  }
  // Only exit status 2 counts as an unsuccessful run. A check that found errors and exits with 1
  // has still done its work, and exitCode carries the difference.
  out << "{\n  " << Member("$schema", JsonString("https://json.schemastore.org/sarif-2.1.0.json"))
      << ",\n  " << Member("version", JsonString("2.1.0")) << ",\n  " << JsonString("runs")
      << ": [{\n    " << JsonString("tool") << ": {" << JsonString("driver") << ": {"
      << Member("name", JsonString("torvix")) << ", "
      << Member("version", JsonString(TORVIX_VERSION)) << ", " << JsonString("rules") << ": ["
      << ruleList << "]}},\n    " << JsonString("invocations") << ": [{"
      << Member("executionSuccessful", report.exitStatus == 2 ? "false" : "true") << ", "
      << Member("exitCode", std::to_string(report.exitStatus)) << "}],\n    "
      << JsonString("results") << ": [" << results << "]\n  }]\n}\n";
}

// Reads a file on first use and keeps it under the name given, so later calls cost no file access.
// A file that cannot be read is kept as an empty text and not tried again; callers then get "" for
// every line.
const SourceFiles::Source& SourceFiles::Read(const std::string& file) {
  const auto found = sources_.find(file);
  if (found != sources_.end()) return found->second;
  Source source;
  if (!ReadFileText(PortablePath(file), &source.text)) source.text.clear();
  // The library reads past a leading byte-order mark; columns count from
  // after it.
  if (source.text.compare(0, kByteOrderMarkLength, kByteOrderMark) == 0)
    source.text.erase(0, kByteOrderMarkLength);
  // Step: the line starts, ends counted as the library's line reader
  // counts them (CR LF, LF CR, CR, LF).
  const std::string& text = source.text;
  if (!text.empty()) source.starts.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    // Two different end characters in a row are one line end, two equal ones are two.
    // "a\r\nb\n\nc" gives the starts 0, 3, 5 and 6, where the line at 5 is blank.
    if (i + 1 < text.size() && text[i + 1] == (text[i] == '\r' ? '\n' : '\r')) ++i;
    // A line end that closes the file opens no further line.
    if (i + 1 < text.size()) source.starts.push_back(i + 1);
  }
  // The local text refers into source, which is moved from here, so it must not be used after this
  // point.
  return sources_.emplace(file, std::move(source)).first->second;
}

// The text has no byte-order mark but keeps its line ends as they are in the file.
const std::string& SourceFiles::Text(const std::string& file) { return Read(file).text; }

std::string SourceFiles::Line(const std::string& file, int line) {
  const Source& source = Read(file);
  if (line <= 0 || static_cast<std::size_t>(line) > source.starts.size()) return "";
  const std::size_t start = source.starts[static_cast<std::size_t>(line) - 1];
  // A null character ends the line too. The explicit length 3 is needed because a string built
  // from the bare literal would stop before that null.
  const std::size_t end = source.text.find_first_of(std::string("\r\n\0", 3), start);
  return source.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Callers must pass one map for a whole pass over the findings and go through them in a stable
// order, because the map numbers equal keys. BaselineText and the comparison in RunCheck each
// start with an empty map, which lets the same findings get the same fingerprints in both.
std::string Fingerprint(const Finding& finding, SourceFiles& sources,
                        std::map<std::string, int>* seen) {
  // The key holds the trimmed text of the source line, not its number, so a finding keeps its
  // fingerprint when lines are added above it or its indentation changes. An edit of the line
  // itself makes it a new finding. The message is not part of the key, so rewording it keeps
  // baselines valid.
  std::string key = finding.rule + "\n" + finding.file + "\n" + finding.cycle + "\n" +
                    Trim(sources.Line(finding.file, finding.line));
  // The first finding with a key gets 0, the next 1. If a baseline knows one of two equal
  // findings, the second is therefore still reported.
  const int occurrence = (*seen)[key]++;
  key += "\n" + std::to_string(occurrence);
  // FNV-1a, 64 bits.
  unsigned long long hash = 14695981039346656037ull;
  // The multiplication is meant to wrap at 64 bits. Changing the key or this loop makes every
  // baseline already written useless, as its fingerprints no longer match.
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Sixteen digits and the terminating null fit. Leading zeros keep the length fixed, and there is
  // no blank in the text, at which ReadBaseline cuts the fingerprint off.
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", hash);
  return text;
}

// Reads "; torvix: ignore T303, t104" as T303 and T104. The semicolon must be the first character
// after any leading blanks, so a remark behind other text on a line has no effect. Ids are not
// checked against the rules; an unknown one simply matches no finding.
std::vector<std::string> IgnoredRules(const std::string& line) {
  std::string text = Trim(line);
  if (text.empty() || text[0] != ';') return {};
  text = Trim(text.substr(1));
  const std::string mark = "torvix:";
  // substr stops at the end of a shorter text, so a short comment just fails the comparison.
  if (!EqualNoCase(text.substr(0, mark.size()), mark)) return {};
  text = Trim(text.substr(mark.size()));
  const std::string word = "ignore";
  if (!EqualNoCase(text.substr(0, word.size()), word)) return {};
  std::vector<std::string> ids;
  std::string id;
  // The added blank ends the last id, which would otherwise never be stored. Separators in a row
  // add nothing, since an empty id is skipped.
  for (char c : text.substr(word.size()) + " ") {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!id.empty()) ids.push_back(Upper(id));
      id.clear();
    } else {
      id.push_back(c);
    }
  }
  return ids;
}

bool IsSuppressed(const Finding& finding, SourceFiles& sources) {
  if (finding.line <= 1 || finding.file.empty()) return false;
  // Only the line directly above counts; a blank line in between breaks the link. A remark without
  // ids gives an empty list and silences nothing.
  const std::vector<std::string> ids = IgnoredRules(sources.Line(finding.file, finding.line - 1));
  return std::find(ids.begin(), ids.end(), finding.rule) != ids.end();
}

// Prints one workflow command per finding and nothing else: no table and no totals.
void PrintGithub(const CheckReport& report, std::ostream& out) {
  // Workflow command escapes: in the message %, CR and LF; in a property
  // also ":" and ",".
  auto escape = [](const std::string& text, bool property) {
    // The text is escaped in a single pass, so the "%" of an escape just written is not escaped
    // again.
    std::string escaped;
    for (char c : text) {
      if (c == '%') {
        escaped += "%25";
      } else if (c == '\r') {
        escaped += "%0D";
      } else if (c == '\n') {
        escaped += "%0A";
      } else if (property && c == ':') {
        escaped += "%3A";
      } else if (property && c == ',') {
        escaped += "%2C";
      } else {
        escaped.push_back(c);
      }
    }
    return escaped;
  };
  for (const Finding* finding : report.findings) {
    std::string properties;
    if (!finding->file.empty()) {
      // The colon of a drive letter and commas in a name must be escaped, as both characters
      // separate parts of the command.
      properties = "file=" + escape(PortablePath(DisplayPath(finding->file)), true);
      if (finding->line != 0) properties += ",line=" + std::to_string(finding->line);
      if (finding->line != 0 && finding->column != 0)
        properties += ",col=" + std::to_string(finding->column);
      if (finding->endLine != 0) properties += ",endLine=" + std::to_string(finding->endLine);
      if (finding->endColumn != 0) properties += ",endColumn=" + std::to_string(finding->endColumn);
      // The title always follows, so the comma belongs only behind the file's properties; without
      // a file the title stands alone.
      properties += ",";
    }
    properties += "title=" + escape(finding->rule, true);
    std::string message = finding->cycle.empty() ? "" : "[" + finding->cycle + "] ";
    message += finding->text + " [" + finding->rule + "]";
    // The line break is turned into %0A by escape below, which keeps the command on one line; a
    // raw one would end the message there.
    for (const std::string& note : finding->notes) message += "\nlibrary: " + note;
    out << "::" << (finding->severity() == Severity::kError ? "error" : "warning") << " "
        << properties << "::" << escape(message, false) << "\n";
  }
}

}  // namespace torvix::tool
