// Comparing a reference file with fresh conversions.
#include "panel/reference_check.h"

#include <cstdlib>
#include <set>

namespace torvix::tool {
namespace {

// The text that opens every record, and the block's end line.
constexpr const char* kEntryKey = "iEntry";
// A line closes a block only when it equals this text after trimming; a line that merely contains
// it stays part of the block.
constexpr const char* kBlockEnd = ";#END#*NCG;*RO*;*HD*";

using Record = ReferenceRecord;

}  // namespace

// Works as a two-state scan: an iEntry line opens a record, the following lines collect in the
// newest record, and open drops back to false at that record's end. Whatever stands between a
// closed record and the next iEntry line is ignored.
std::vector<ReferenceRecord> ReadReferenceRecords(const std::string& text) {
  std::vector<Record> records;
  bool open = false;
  // Passing the text's own length as the limit means no line is cut, so long block lines compare
  // in full.
  for (const NumberedLine& line : SplitLines(text, text.size())) {
    const std::string trimmed = Trim(line.text);
    // Tested before the open state, so an iEntry line starts a new record even when the previous
    // block never reached its end line.
    if (trimmed.rfind(kEntryKey, 0) == 0) {
      Record record;
      const std::size_t equals = trimmed.find('=');
      // Without an equals sign, or without a number after it, the entry is 0 and the record is
      // read as that of a failed cycle, one line long.
      record.entry = equals == std::string::npos ? 0 : std::atoi(trimmed.c_str() + equals + 1);
      record.firstLine = line.number + 1;
      records.push_back(record);
      open = true;
      continue;
    }
    // Blank lines are skipped only ahead of a record's first line; later ones belong to the block
    // and count in the comparison.
    if (!open || (trimmed.empty() && records.back().lines.empty())) continue;
    // Step: a failed cycle's record is its one line NAME(); a block ends
    // with its end line.
    records.back().lines.push_back(line.text);
    if (records.back().entry == 0 || trimmed == kBlockEnd) open = false;
  }
  return records;
}

namespace {

// The block as lines.
std::vector<std::string> BlockLines(const std::string& block) {
  // Splitting with the same function as the reference file keeps a CR LF against LF line ending
  // from counting as a difference.
  std::vector<std::string> lines;
  for (const NumberedLine& line : SplitLines(block, block.size())) lines.push_back(line.text);
  return lines;
}

// The cycle name of a record: that of its call line (the line before the
// end line), or of its one line NAME().
std::string RecordCycle(const Record& record) {
  if (record.lines.empty()) return "";
  // In a complete block of five lines the call is at index 3, ahead of the end line at index 4.
  const std::string& call = record.entry == 0 || record.lines.size() < 2
                                ? record.lines.front()
                                : record.lines[record.lines.size() - 2];
  return ExtractCycleName(call);
}

}  // namespace

// Needs a model that ConvertCycles has filled: an unconverted cycle has status OK and an empty
// block, so its stored lines would all look stale. A record yields at most one finding, at its
// first difference.
std::vector<Finding> ReferenceFindings(const PanelModel& model, const std::string& refFile,
                                       const std::string& text) {
  std::vector<Finding> findings;
  std::set<std::string> recorded;
  for (const Record& record : ReadReferenceRecords(text)) {
    const std::string name = RecordCycle(record);
    // Noted before any comparison, so a cycle with a stale record is not reported a second time as
    // having none.
    recorded.insert(name);
    const CycleModel* cycle = model.FindCycle(name);
    if (cycle == nullptr) {
      findings.push_back({"T501",
                          refFile,
                          record.firstLine,
                          1,
                          name,
                          "the reference file holds a record of " + name +
                              ", which the panel no longer describes; write it anew with genref",
                          {}});
      continue;
    }
    // Step: the fresh block (none for a failed cycle) line by line.
    const bool converts = cycle->empty.status == TORVIX_STATUS_OK;
    const std::vector<std::string> fresh =
        converts ? BlockLines(cycle->empty.block) : std::vector<std::string>{cycle->section.line};
    std::size_t i = 0;
    while (i < fresh.size() && i < record.lines.size() && fresh[i] == record.lines[i]) ++i;
    const bool sameEntry = record.entry == cycle->empty.iEntry;
    if (i == fresh.size() && i == record.lines.size() && sameEntry) continue;
    // Only iEntry differs here, and i is past the last line; going back to 0 places the finding on
    // the record's first line.
    if (i == fresh.size() && i == record.lines.size()) i = 0;
    const std::string stored = i < record.lines.size() ? record.lines[i] : "(no line)";
    const std::string now = i < fresh.size() ? fresh[i] : "(no line)";
    findings.push_back({"T501",
                        refFile,
                        record.firstLine + static_cast<int>(i),
                        1,
                        cycle->name(),
                        "the record of " + cycle->name() + " is stale: line " +
                            std::to_string(i + 1) + " of its block reads " + stored +
                            ", a fresh conversion gives " + now +
                            (converts ? ""
                                      : " (the cycle fails now with status " +
                                            std::to_string(cycle->empty.status) + ")") +
                            (sameEntry ? ""
                                       : "; iEntry " + std::to_string(record.entry) + " is now " +
                                             std::to_string(cycle->empty.iEntry)) +
                            "; write the reference file anew with genref",
                        {}});
  }
  // Compares by lookup name, the form RecordCycle extracts, so differences in letter case do not
  // make a cycle look unrecorded.
  for (const CycleModel& cycle : model.cycles) {
    if (recorded.count(cycle.section.lookupName) != 0) continue;
    findings.push_back(
        {"T501",
         refFile,
         0,
         0,
         cycle.name(),
         "the reference file has no record of " + cycle.name() + "; write it anew with genref",
         {}});
  }
  return findings;
}

}  // namespace torvix::tool
