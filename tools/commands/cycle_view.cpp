// What show and list say of a cycle.
#include "commands/cycle_view.h"

#include <ostream>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "support/file_text.h"

namespace torvix::tool {
namespace {

// A position in JSON ({"file": ..., "line": ...}), or null without a line.
JsonObject JsonPosition(const std::string& file, int line) {
  if (line == 0) return nullptr;
  return {{"file", LibraryTextToUtf8(file)}, {"line", line}};
}

// A JSON string of library text, or null for "".
JsonObject TextOrNull(const std::string& text) {
  // Both branches are spelled as JsonObject so that the conditional has one type; the
  // default-constructed one is null. Text is converted first because dump throws on a string that
  // is not valid UTF-8.
  return text.empty() ? JsonObject() : JsonObject(LibraryTextToUtf8(text));
}

}  // namespace

// The parser writes into options while it parses, so the object must outlive the parse. A format
// other than text or json is rejected there, before any command runs.
void AddCycleViewOptions(CLI::App* command, CycleViewOptions* options) {
  command->add_option("--format", options->format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT");
  AddQuietFlag(command, &options->quiet);
}

std::string Cell(const std::string& file, int line) {
  return line == 0 ? std::string("-") : FilePosition(file, line);
}

// The three parts are joined with nothing between them, so any separator has to be part of version
// or initialiser already.
std::string Written(const MaskParameter& parameter) {
  return parameter.name + parameter.version + parameter.initialiser;
}

JsonObject JsonCycle(const CycleModel& cycle) {
  const bool described = cycle.section.sourceIndex >= 0;
  JsonObject keys = JsonObject::array();
  for (const DescriptionKey& key : cycle.keys) {
    // A key that was not found keeps its entry, with a null value. One found with an empty value
    // gives "" instead, so readers can tell the two apart.
    keys.push_back({{"key", key.name},
                    {"value", key.found ? JsonObject(LibraryTextToUtf8(key.value)) : nullptr},
                    {"line", key.line == 0 ? JsonObject() : JsonObject(key.line)}});
  }
  const MaskScan& scan = cycle.mask.scan;
  JsonObject parameters = JsonObject::array();
  for (const MaskParameter& parameter : scan.parameters) {
    parameters.push_back({{"name", LibraryTextToUtf8(parameter.name)},
                          {"version", TextOrNull(parameter.version)},
                          {"initialiser", TextOrNull(parameter.initialiser)},
                          {"line", parameter.line},
                          {"counted", parameter.counted}});
  }
  const std::string& path = cycle.mask.path;
  return {{"name", LibraryTextToUtf8(cycle.name())},
          {"lookup_name", LibraryTextToUtf8(cycle.section.lookupName)},
          {"description",
           described ? JsonPosition(cycle.section.sourceFile, cycle.section.sectionLine) : nullptr},
          {"keys", keys},
          {"mask_file", path == "-" ? JsonObject() : JsonObject(LibraryTextToUtf8(path))},
          {"mask_readable", cycle.mask.readable},
          {"marker", JsonPosition(path, scan.markerLine)},
          {"title", TextOrNull(scan.markerText)},
          {"parameters", parameters},
          {"header", JsonPosition(path, scan.headerLine)},
          {"template", JsonPosition(path, scan.templateLine)},
          {"template_text", TextOrNull(scan.templateWritten)}};
}

void PrintJsonCycles(const std::vector<const CycleModel*>& cycles, std::ostream& out) {
  JsonCycleWriter writer(out);
  for (const CycleModel* cycle : cycles) writer.Add(*cycle);
  writer.Finish();
}

// The layout is that of the whole document dumped with an indent of 2: each
// cycle's object indented by four more blanks.
void JsonCycleWriter::Add(const CycleModel& cycle) {
  // The first call opens the document and later ones write the comma that ends the previous
  // object. No newline follows an object, since only the next call knows whether a comma is due.
  out_ << (any_ ? ",\n" : "{\n  \"schema\": 1,\n  \"cycles\": [\n");
  any_ = true;
  const std::string item = JsonCycle(cycle).dump(2);
  std::size_t from = 0;
  // Line breaks inside strings are escaped by dump, so each '\n' here is layout. For "{\n}" the
  // first pass writes the indented "{" and its newline and sets from to 2; the second finds no
  // newline, writes the indented "}" and sets from to 4, past the size of 3, which ends the loop.
  while (from < item.size()) {
    const std::size_t end = item.find('\n', from);
    const std::size_t to = end == std::string::npos ? item.size() : end;
    out_ << "    " << item.substr(from, to - from) << (end == std::string::npos ? "" : "\n");
    from = to + 1;
  }
}

void JsonCycleWriter::Finish() {
  // Call this once, after the last Add: it closes the array and the object. Without any Add
  // nothing has been opened yet, so the whole empty document is written here.
  out_ << (any_ ? "\n  ]\n}\n" : "{\n  \"schema\": 1,\n  \"cycles\": []\n}\n");
}

}  // namespace torvix::tool
