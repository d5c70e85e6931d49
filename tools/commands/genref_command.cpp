// torvix genref: writes the reference file and says how many cycles it
// holds and which failed.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "support/file_text.h"
#include "support/library_calls.h"
#include "support/status_text.h"
#include "support/tool_platform.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// What a reference file holds: its converted cycles and the names of the
// failed ones.
struct ReferenceSummary {
  int converted = 0;
  std::vector<std::string> failed;
};

// Reads the records of a reference file: an "iEntry = N" line, then the
// block, or for a failed cycle (N = 0) the line NAME().
ReferenceSummary SummariseReference(const std::string& text) {
  ReferenceSummary summary;
  std::istringstream in(text);
  std::string line;
  bool expectFailedName = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.rfind("iEntry", 0) == 0) {
      const std::size_t equals = line.rfind('=');
      const int entry = equals == std::string::npos ? 0 : std::atoi(line.c_str() + equals + 1);
      if (entry != 0) ++summary.converted;
      expectFailedName = entry == 0;
      continue;
    }
    if (expectFailedName) summary.failed.push_back(line);
    expectFailedName = false;
  }
  return summary;
}

// The file's modification time and size, to tell whether a run wrote it.
struct FileStamp {
  bool exists = false;
  fs::file_time_type time;
  std::uintmax_t size = 0;
  bool operator==(const FileStamp& other) const {
    return exists == other.exists && time == other.time && size == other.size;
  }
};

// The stamp of path now.
FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  std::error_code error;
  stamp.exists = fs::exists(PathOf(PortablePath(path)), error);
  if (stamp.exists) {
    stamp.time = fs::last_write_time(PathOf(PortablePath(path)), error);
    stamp.size = fs::file_size(PathOf(PortablePath(path)), error);
  }
  return stamp;
}

struct GenrefOptions {
  std::string refFile;  // absolute
  bool strict = false;  // a failed cycle makes the exit status 1
  bool quiet = false;   // no summary
};

// Writes the reference file and says what it holds.
int RunGenref(const GenrefOptions& options, TraceSession& trace) {
  const std::string& refFile = options.refFile;
  const FileStamp before = StampOf(refFile);
  const StatusCode status = GenerateReference(refFile);
  trace.Collect("genref " + refFile);
  if (status == TORVIX_STATUS_WRITE_FAILED) {
    std::cerr << "torvix: " << CannotWrite(refFile, WriteFailure(refFile)) << "\n  status "
              << StatusReport(status);
    return kExitUsage;
  }
  if (status != TORVIX_STATUS_OK) {
    std::cerr << "torvix: genref " << refFile << "\n  status " << StatusReport(status);
    return kExitFailed;
  }
  // Step: the library succeeds without writing when the configuration
  // describes no cycle at all; say so instead of reporting an old file.
  const FileStamp after = StampOf(refFile);
  std::string text;
  if (!after.exists || (before.exists && before == after) || !ReadFileText(refFile, &text)) {
    std::cerr << "torvix: no cycle is described in the configuration (see `torvix check`); "
              << refFile << (before.exists ? " was left unchanged\n" : " was not written\n");
    return kExitFailed;
  }
  const ReferenceSummary summary = SummariseReference(text);
  if (options.quiet) return options.strict && !summary.failed.empty() ? kExitFailed : kExitOk;
  std::cout << refFile << ": " << summary.converted << " cycles converted, "
            << summary.failed.size() << " failed\n";
  for (const std::string& name : summary.failed) {
    std::cout << "  failed: " << name << " (run `torvix check` to see why)\n";
  }
  if (options.strict && !summary.failed.empty()) {
    std::cerr << "torvix: --strict: " << summary.failed.size() << " cycles failed\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

Command AddGenrefCommand(CLI::App& tool) {
  auto options = std::make_shared<GenrefOptions>();
  CLI::App* command = tool.add_subcommand(
      "genref",
      "Write the reference file: the block of every configured cycle. Says how many cycles "
      "converted and which failed.");
  CallerPath(command->add_option("FILE", options->refFile, "Reference file to write"))
      ->required()
      ->type_name("");
  command->add_flag("--strict", options->strict,
                    "A cycle that fails makes the exit status 1 (the file is written)");
  AddQuietFlag(command, &options->quiet);
  return {command, [options](TraceSession& trace) { return RunGenref(*options, trace); }};
}

}  // namespace torvix::tool
