// torvix check: converts every cycle that the configuration describes, as
// reference generation does (NAME()) and as a panel does (NAME(1,2,...)
// with Anzp values), says where the data root and every description come
// from, and reports what it finds as errors (a block wrong or missing at
// the panel) and warnings (what may change a result unnoticed).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/check_report.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "panel/panel_model.h"
#include "panel/reference_check.h"
#include "support/file_text.h"
#include "support/tool_platform.h"
#include "text/file_io.h"

namespace torvix::tool {
namespace {

struct CheckOptions {
  bool strict = false;  // any warning makes the exit status 1
  std::string format = "text";
  bool quiet = false;               // text: the findings only
  std::string color = "auto";       // never, always, auto (a terminal without NO_COLOR)
  std::vector<std::string> select;  // only these rules
  std::vector<std::string> ignore;  // never these rules
  std::string refFile;              // absolute; compared with fresh conversions when set
  std::string baseline;             // absolute; its findings are left out
  std::string writeBaseline;        // absolute; the findings reported are written there
  std::string config;               // absolute; the configuration file (else kConfigFile)
};

// The configuration file that check reads beside the panel (in the panel
// folder, the parent of the working folder) when --config names none.
constexpr const char* kConfigFile = "..\\torvix-check.ini";

// The keys of check's configuration file, section [check].
const char* const kConfigKeys[] = {"select", "ignore", "baseline", "strict"};

// Adds the settings of the configuration file at path to options: its
// select and ignore lists, its baseline (relative to the file's folder) and
// strict, where the command line did not set them.  false with *reason
// for a file that cannot be read or a key check does not know.
bool ReadCheckConfig(const std::string& path, const std::string& folder, CheckOptions* options,
                     std::string* reason) {
  std::string text;
  if (!ReadFileText(PortablePath(path), &text, reason)) return false;
  std::istringstream lines(text);
  bool inCheck = false;
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      inCheck = EqualNoCase(Trim(line.substr(1, line.find(']') - 1)), "check");
      continue;
    }
    if (!inCheck) continue;
    const std::size_t equals = line.find('=');
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trim(line.substr(equals + 1));
    std::vector<std::string> known(std::begin(kConfigKeys), std::end(kConfigKeys));
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      const std::string nearest = NearestName(key, known);
      *reason = "line " + std::to_string(number) + ": unknown key " + key +
                (nearest.empty() ? "" : " (did you mean " + nearest + "?)") +
                "; [check] takes select, ignore, baseline and strict";
      return false;
    }
    if (key == "select") options->select.push_back(value);
    if (key == "ignore") options->ignore.push_back(value);
    if (key == "baseline" && options->baseline.empty() && !value.empty()) {
      options->baseline = (PathOf(folder) / PathOf(value)).string();
    }
    if (key == "strict" &&
        (EqualNoCase(value, "yes") || EqualNoCase(value, "true") || value == "1"))
      options->strict = true;
  }
  return true;
}

// The findings of a baseline file as check writes it: one fingerprint a
// line after a comment header; how often each stands.
bool ReadBaseline(const std::string& path, std::map<std::string, int>* known, std::string* reason) {
  std::string text;
  if (!ReadFileText(path, &text, reason)) return false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    ++(*known)[line.substr(0, line.find(' '))];
  }
  return true;
}

// The baseline text of findings: a header, then per finding its
// fingerprint and, for people, its rule, place and message.
std::string BaselineText(const std::vector<const Finding*>& findings) {
  SourceFiles sources;
  std::map<std::string, int> seen;
  std::string text =
      "# torvix check baseline: findings known when it was written, one a line (fingerprint, "
      "rule, place, message).\n# check --baseline FILE leaves them out and reports only new "
      "ones; write it anew with --write-baseline FILE.\n";
  for (const Finding* finding : findings) {
    std::string place = finding->file.empty() ? "-" : DisplayPath(finding->file);
    if (finding->line != 0) place += ":" + std::to_string(finding->line);
    std::string message = finding->cycle.empty() ? "" : "[" + finding->cycle + "] ";
    message += finding->text;
    text += Fingerprint(*finding, sources, &seen) + " " + finding->rule + " " + place + " " +
            message.substr(0, message.find('\n')) + "\n";
  }
  return text;
}

// The text that a panel without a wizard.ini gets.
constexpr const char* kNoWizardIni =
    "torvix: no wizard.ini in ..\\user, ..\\oem, ..\\add_on, ..\\veltra or ..\\kov2 (run from "
    "the panel's run folder or give --panel DIR)\n";

// How long a run goes before it shows its progress on a terminal; the
// environment variable TORVIX_PROGRESS_DELAY_MS sets another time (the
// tests set 0).
constexpr std::chrono::milliseconds kProgressDelay{1000};

// The progress delay in force.
std::chrono::milliseconds ProgressDelay() {
  const char* value = std::getenv("TORVIX_PROGRESS_DELAY_MS");
  if (value == nullptr || *value == '\0') return kProgressDelay;
  return std::chrono::milliseconds(std::atol(value));
}

// True when the report is to be coloured.
bool UseColor(const CheckOptions& options) {
  if (options.color == "always") return true;
  if (options.color == "never" || options.format != "text") return false;
  const char* noColor = std::getenv("NO_COLOR");
  return (noColor == nullptr || *noColor == '\0') && IsTerminal(stdout);
}

// A progress line on standard error, on a terminal only and once the run
// has taken longer than kProgressDelay; the line is cleared at the end.
class ProgressLine {
 public:
  ProgressLine()
      : start_(std::chrono::steady_clock::now()),
        delay_(ProgressDelay()),
        terminal_(IsTerminal(stderr)) {}
  ~ProgressLine() {
    if (shown_) std::cerr << "\r\033[K" << std::flush;
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void operator()(std::size_t done, std::size_t total) {
    if (!terminal_ || std::chrono::steady_clock::now() - start_ < delay_) return;
    shown_ = true;
    std::cerr << "\rtorvix check: " << done << " of " << total << " cycles converted" << std::flush;
  }

 private:
  std::chrono::steady_clock::time_point start_;
  std::chrono::milliseconds delay_;
  bool terminal_;
  bool shown_ = false;
};

// The rule ids of a list given as "T101,T204" (or in several options); a
// usage error (false) for an unknown one, with the nearest id.
bool RuleIds(const std::vector<std::string>& given, const char* option,
             std::vector<std::string>* ids) {
  std::vector<std::string> known;
  for (const Rule& rule : Rules()) known.push_back(rule.id);
  for (const std::string& item : given) {
    std::stringstream list(item);
    for (std::string id; std::getline(list, id, ',');) {
      id = Upper(Trim(id));
      if (id.empty()) continue;
      if (FindRule(id) == nullptr) {
        const std::string nearest = NearestName(id, known);
        std::cerr << "torvix: unknown rule " << id << " in " << option
                  << (nearest.empty() ? "" : " (did you mean " + nearest + "?)")
                  << "; the rules are listed in the guide's rule catalogue\n";
        return false;
      }
      ids->push_back(id);
    }
  }
  return true;
}

// Checks the panel and prints the report.
int RunCheck(CheckOptions options, TraceSession& trace) {
  // Step: the configuration file named, or the one beside the panel.
  const bool named = !options.config.empty();
  const std::string config = named ? options.config : kConfigFile;
  if (named || FileExists(config.c_str()) >= 0) {
    const std::string folder = named ? PathOf(config).parent_path().string() : std::string("..");
    std::string reason;
    if (!ReadCheckConfig(config, folder, &options, &reason)) {
      std::cerr << "torvix: " << (named ? config : std::string("torvix-check.ini of the panel"))
                << ": " << reason << "\n";
      return kExitUsage;
    }
  }
  std::vector<std::string> select;
  std::vector<std::string> ignore;
  if (!RuleIds(options.select, "--select", &select) ||
      !RuleIds(options.ignore, "--ignore", &ignore)) {
    return kExitUsage;
  }
  std::string refText;
  std::string reason;
  if (!options.refFile.empty() && !ReadFileText(options.refFile, &refText, &reason)) {
    std::cerr << "torvix: " << CannotRead(options.refFile, reason) << "\n";
    return kExitUsage;
  }
  std::map<std::string, int> baseline;
  if (!options.baseline.empty() && !ReadBaseline(options.baseline, &baseline, &reason)) {
    std::cerr << "torvix: " << CannotRead(options.baseline, reason) << "\n";
    return kExitUsage;
  }
  PanelModel model;
  {
    ProgressLine progress;
    model = CheckPanelModel(
        trace, [&progress](std::size_t done, std::size_t total) { progress(done, total); },
        !options.refFile.empty());
  }
  if (model.config.wizardFiles.empty()) {
    std::cerr << kNoWizardIni;
    return kExitUsage;
  }
  if (!options.refFile.empty()) {
    for (const Finding& finding : ReferenceFindings(model, options.refFile, refText)) {
      model.findings.push_back(finding);
    }
  }
  CheckReport report{model, SelectFindings(model, select, ignore), options.strict,
                     UseColor(options), options.quiet};
  // Step: findings silenced by a comment line before theirs, then those
  // the baseline knows (fingerprints counted: one known finding leaves out
  // one of its kind).
  SourceFiles sources;
  std::vector<const Finding*> shown;
  for (const Finding* finding : report.findings) {
    if (IsSuppressed(*finding, sources)) {
      ++report.suppressed;
    } else {
      shown.push_back(finding);
    }
  }
  if (!options.writeBaseline.empty()) {
    std::string failure;
    if (!WriteFileText(options.writeBaseline, BaselineText(shown), &failure)) {
      std::cerr << "torvix: " << CannotWrite(options.writeBaseline, failure) << "\n";
      return kExitUsage;
    }
  }
  if (!baseline.empty()) {
    std::map<std::string, int> seen;
    std::vector<const Finding*> fresh;
    for (const Finding* finding : shown) {
      int& count = baseline[Fingerprint(*finding, sources, &seen)];
      if (count > 0) {
        --count;
        ++report.baselined;
      } else {
        fresh.push_back(finding);
      }
    }
    shown = fresh;
  }
  report.findings = shown;
  // A run that writes a baseline accepts what it wrote.
  report.exitStatus = report.Errors() > 0 || model.cycles.empty() ? kExitFailed
                      : options.strict && report.Warnings() > 0   ? kExitFailed
                                                                  : kExitOk;
  if (!options.writeBaseline.empty()) report.exitStatus = kExitOk;
  if (options.format == "json") {
    PrintJson(report, std::cout);
  } else if (options.format == "sarif") {
    PrintSarif(report, std::cout);
  } else if (options.format == "github") {
    PrintGithub(report, std::cout);
  } else {
    PrintText(report, std::cout);
  }
  if (!options.writeBaseline.empty() && !options.quiet) {
    std::cerr << "torvix: wrote " << shown.size() << " findings to the baseline "
              << options.writeBaseline << "\n";
  }
  return report.exitStatus;
}

}  // namespace

Command AddCheckCommand(CLI::App& tool) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = tool.add_subcommand(
      "check",
      "Convert every cycle the configuration describes, as reference generation does (NAME()) "
      "and as a panel does (NAME(1,2,...) with Anzp values), and print a table: cycle, both "
      "statuses, status name, description and mask-definition file with their lines; then "
      "every finding as FILE:LINE:COL: severity: message [rule] with its source line and a caret. "
      "A line \"; torvix: ignore T303\" before a finding's line silences that rule there. An error "
      "is a block that is "
      "wrong or missing at the panel, a warning what may change a result unnoticed. Exit "
      "status 1 when there is an error (with --strict also a warning), 2 when there is no "
      "wizard.ini.");
  command->add_flag("--strict", options->strict, "Any warning makes the exit status 1");
  command
      ->add_option("--format", options->format,
                   "text, json, sarif (SARIF 2.1.0) or github (workflow commands that annotate "
                   "the lines in GitHub Actions)")
      ->check(CLI::IsMember({"text", "json", "sarif", "github"}))
      ->type_name("FORMAT");
  command->add_option("--select", options->select, "Report only these rules, e.g. T104,T402")
      ->type_name("ID[,ID...]");
  command->add_option("--ignore", options->ignore, "Never report these rules")
      ->type_name("ID[,ID...]");
  CallerPath(
      command->add_option("--ref", options->refFile,
                          "Compare every record of this reference file with a fresh conversion"))
      ->type_name("FILE");
  CallerPath(command->add_option("--config", options->config,
                                 "Read select, ignore, baseline and strict from section [check] "
                                 "of this file (default: torvix-check.ini in the panel folder, "
                                 "when there is one); the command line adds to it"))
      ->type_name("FILE");
  CallerPath(command->add_option("--baseline", options->baseline,
                                 "Leave out the findings this baseline file knows (written by "
                                 "--write-baseline): only new ones are reported and fail the run"))
      ->type_name("FILE");
  CallerPath(command->add_option("--write-baseline", options->writeBaseline,
                                 "Write the findings reported to this file as a baseline (the "
                                 "only file check writes); the run then exits with 0"))
      ->type_name("FILE");
  command
      ->add_option("--color", options->color,
                   "Colour the severities: auto (on a terminal, unless NO_COLOR is set), always "
                   "or never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->type_name("WHEN");
  AddQuietFlag(command, &options->quiet);
  return {command, [options](TraceSession& trace) { return RunCheck(*options, trace); }};
}

}  // namespace torvix::tool
