// Reading a panel configuration through the library's own operations: its
// whole-file reading, INI reader, search order, description-file list, data
// root and line analysis.  What the tool adds is where things stand: the
// file and line of a section, a key or a list entry.
#include "panel/panel_config.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "config/description_fields.h"
#include "config/ini_file_list.h"
#include "config/ini_reader.h"
#include "config/search_order.h"
#include "config/wizard_names.h"
#include "interface/convert_driver.h"
#include "reference/reference_generation.h"
#include "reference/section_name_scan.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"

namespace torvix::tool {
namespace {

// Capacity at which the library reads description values.
constexpr int kValueCapacity = static_cast<int>(kDescriptionValueCapacity);
// Longest line the library's INI value reader looks at.
constexpr std::size_t kIniLineLimit = kIniValueLineCapacity - 1;
// Longest line of a wizard.ini section body and of a description-file scan.
constexpr std::size_t kBodyLineLimit = kScanLineCapacity - 1;
// The name the INI reader is given for a text the tool already holds.
constexpr const char* kHeldTextName = "held text";
// A status value the library never sets: the file was not read.
constexpr StatusCode kNotRead = 0x7fffffff;

// The folder names of the library's search order, without backslashes.
std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const char* literal : SearchOrder) {
    std::string name = literal;
    std::string bare;
    for (char c : name) {
      if (c != '\\') bare.push_back(c);
    }
    names.push_back(bare);
  }
  return names;
}

// The upper-cased, trimmed name of a section header line (trimmed, begins
// with "["), as the library's INI reader takes it.
std::string HeaderName(const std::string& line) {
  std::vector<char> name(kIniValueLineCapacity, '\0');
  const std::string cut = line.substr(0, kIniLineLimit);
  return SectionHeaderName(cut.c_str(), name.data());
}

// The index in lines of the header of the first section named wanted
// (already upper case), or lines.size() when there is none.
std::size_t FindHeader(const std::vector<NumberedLine>& lines, const std::string& wanted) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i].text);
    if (!line.empty() && line[0] == '[' && HeaderName(line) == wanted) return i;
  }
  return lines.size();
}

// The lines at which the library's INI reader decides the lookups of keys
// in the first section named section of text, as it reports them: the
// section's header line first, then each key's key line (0 where none
// decides).
std::vector<int> DecidingLines(const std::string& text, const std::string& section,
                               const char* const* keys, int count) {
  std::vector<int> lines(static_cast<std::size_t>(count) + 1, 0);
  struct Seen {
    const std::string* text;
    std::vector<NumberedLine> numbered;
    const char* const* keys;
    int count;
    std::vector<int>* lines;
  } seen{&text, SplitLines(text, kIniLineLimit), keys, count, &lines};
  const auto record = [](void* context, const WalkReport& report) {
    const Seen& where = *static_cast<const Seen*>(context);
    const int line =
        LineAt(where.numbered, static_cast<std::size_t>(report.at - where.text->c_str()));
    if (report.step == WalkStep::kSectionHeader) (*where.lines)[0] = line;
    if (report.step != WalkStep::kKeyLine) return;
    for (int k = 0; k < where.count; ++k)
      if (report.name == where.keys[k]) (*where.lines)[static_cast<std::size_t>(k) + 1] = line;
  };
  std::vector<IniKeyLookup> lookups;
  std::vector<std::vector<char>> values(static_cast<std::size_t>(count),
                                        std::vector<char>(kDescriptionValueCapacity, '\0'));
  for (int k = 0; k < count; ++k)
    lookups.push_back(
        {keys[k], values[static_cast<std::size_t>(k)].data(), 0, false, TORVIX_STATUS_OK, false});
  WalkObserverScope observer(record, &seen);
  ReadIniValues(section.c_str(), lookups.data(), count, kValueCapacity, kHeldTextName, text.c_str(),
                nullptr);
  return lines;
}

// Adds the description files that the library lists, each with the
// wizard.ini line that named it first: the names of every wizard.ini in
// search order, read by the library's rules, each name once (case
// ignored).  An empty name is left out, as every caller of the list skips
// it.
void ReadListedFiles(PanelConfig* config) {
  std::vector<std::string> names;
  for (int position = 0; position < kSearchDirectoryCount; ++position) {
    ReadWizardNames(
        SearchPath(position, "wizard.ini").c_str(),
        [](void* context, const char* name) -> StatusCode {
          auto* listed = static_cast<std::vector<std::string>*>(context);
          if (name[0] == '\0') return TORVIX_STATUS_OK;
          for (const std::string& seen : *listed)
            if (EqualNoCase(seen, name)) return TORVIX_STATUS_OK;
          listed->push_back(name);
          return TORVIX_STATUS_OK;
        },
        &names);
  }
  for (const std::string& name : names) {
    ListedFile file;
    file.name = name;
    for (const FolderFile& wizard : config->wizardFiles) {
      for (const NumberedLine& body : SectionBody(wizard.text, "KOV_CycleWizard")) {
        const std::size_t equals = body.text.find('=');
        if (file.listedLine != 0 || equals == std::string::npos) continue;
        if (!EqualNoCase(ListedName(body.text.substr(equals + 1)), file.name)) continue;
        file.listedIn = wizard.shown;
        file.listedLine = body.number;
      }
    }
    config->files.push_back(file);
  }
}

// Adds the cycle sections of one description-file copy, each name once (in
// any case: seen holds the upper-case calls so far), as reference
// generation collects them.
void ScanSections(const std::string& text, std::set<std::string>* seen, PanelConfig* config) {
  // The library's scan hands over each call NAME() it collects.
  std::vector<std::string> calls;
  std::vector<char> line(kScanLineCapacity, '\0'), section(kScanLineCapacity, '\0');
  ScanSectionNames(
      text.c_str(), line.data(), section.data(),
      [](void* context, char* call) -> StatusCode {
        static_cast<std::vector<std::string>*>(context)->push_back(call);
        return TORVIX_STATUS_OK;
      },
      &calls);
  for (const std::string& collected : calls) {
    // The list holds each name once, in any case.  A name that begins
    // with ";" is no cycle call: its conversion ends at the line analysis.
    if (!seen->insert(Upper(collected)).second) continue;
    const std::string call = Trim(collected);
    if (call[0] == ';') continue;
    CycleSection cycle;
    cycle.name = Trim(call.substr(0, call.size() - 2));
    cycle.line = call;
    cycle.lookupName = ExtractCycleName(call);
    config->cycles.push_back(cycle);
  }
}

// Fills in where the library takes each cycle's description from: the
// first listed file, and in it the first copy in search order, whose text
// has a section for the extracted cycle name.
void FindSources(PanelConfig* config) {
  // Step 1: every copy's section headers, and the first of each name.
  struct CopyIndex {
    std::vector<SectionHeader> headers;
    std::map<std::string, std::size_t> first;  // name -> index into headers
  };
  std::vector<std::vector<CopyIndex>> indexes(config->files.size());
  for (std::size_t index = 0; index < config->files.size(); ++index) {
    for (const std::string& text : config->files[index].texts) {
      CopyIndex copy;
      copy.headers = SectionHeaders(text);
      for (std::size_t i = 0; i < copy.headers.size(); ++i)
        copy.first.insert({copy.headers[i].name, i});
      indexes[index].push_back(copy);
    }
  }
  // Step 2: each cycle's source, and its section up to the next header.
  for (CycleSection& cycle : config->cycles) {
    for (std::size_t index = 0; index < config->files.size() && cycle.sourceIndex < 0; ++index) {
      const ListedFile& file = config->files[index];
      for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
        const CopyIndex& found = indexes[index][copy];
        const auto header = found.first.find(Upper(cycle.lookupName));
        if (header == found.first.end()) continue;
        const SectionHeader& start = found.headers[header->second];
        const std::size_t end = header->second + 1 < found.headers.size()
                                    ? found.headers[header->second + 1].offset
                                    : file.texts[copy].size();
        cycle.sourceFile = ShownPath(file.folders[copy], file.name);
        cycle.sourceIndex = static_cast<int>(index);
        cycle.sourceCopy = static_cast<int>(copy);
        cycle.sectionLine = start.line;
        cycle.sectionText = file.texts[copy].substr(start.offset, end - start.offset);
        break;
      }
    }
  }
}

// Fills in how the library comes to its data root: its own lookup gives the
// status and the root; the dh.ini that decided is the first that gives
// kovhome or, without one, the last one the library could read.
void FindDataRoot(PanelConfig* config) {
  DataRootSource& source = config->dataRoot;
  char root[kDataRootCapacity] = {};
  bool found = false;
  source.status = ReadDataRootFiles(root, &found);
  source.root = root;
  for (std::size_t i = 0; i < config->dhFiles.size(); ++i) {
    const FolderFile& dh = config->dhFiles[i];
    char value[kDataRootCapacity] = {};
    StatusCode status = kNotRead;
    ReadIniValue(&status, "DHSTART", "kovhome", value, static_cast<int>(kDataRootCapacity),
                 SearchPath(dh.position, "dh.ini").c_str(), nullptr);
    if (status == kNotRead) continue;
    source.decidedBy = static_cast<int>(i);
    source.line = KeyLine(dh.text, "DHSTART", "kovhome");
    if (source.line == 0) source.line = SectionLine(dh.text, "DHSTART");
    if (status == TORVIX_STATUS_OK) return;
  }
}

}  // namespace

std::string ListedName(const std::string& value) {
  std::string name = Trim(value);
  while (!name.empty() && name.front() == '"') name.erase(0, 1);
  name = name.substr(0, name.find('"'));
  return Trim(name);
}

bool ReadLibraryText(const std::string& path, std::string* text) {
  StatusCode status = TORVIX_STATUS_OK;
  char* whole = ReadWholeFile(&status, path.c_str());
  if (whole == nullptr) return false;
  *text = whole;
  FreeMem(whole);
  return true;
}

LineCursor::LineCursor(const std::string& text, std::size_t limit)
    : text_(text), buffer_(limit + 1, '\0'), cursor_(text.c_str()) {}

bool LineCursor::Next() {
  // The library's own line reader splits and cuts the lines; its capacity
  // holds limit characters and the terminator.
  const char* start = cursor_;
  if (ReadLine(&buffer_[0], buffer_.size(), &cursor_) == nullptr) return false;
  ++line_.number;
  line_.offset = static_cast<std::size_t>(start - text_.c_str());
  line_.text = buffer_.c_str();
  return true;
}

std::vector<NumberedLine> SplitLines(const std::string& text, std::size_t limit) {
  std::vector<NumberedLine> lines;
  for (LineCursor cursor(text, limit); cursor.Next();) lines.push_back(cursor.line());
  return lines;
}

std::string Trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsWhitespace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsWhitespace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return CompareNoCase(a.c_str(), b.c_str()) == 0;
}

StatusCode ReadIniText(const std::string& text, const std::string& section, const std::string& key,
                       std::string* value) {
  char found[kDescriptionValueCapacity] = {};
  StatusCode status = TORVIX_STATUS_NOT_FOUND;
  if (ReadIniValue(&status, section.c_str(), key.c_str(), found, kValueCapacity, kHeldTextName,
                   text.c_str()) != 0) {
    *value = found;
  }
  return status;
}

int SectionLine(const std::string& text, const std::string& section) {
  return DecidingLines(text, section, nullptr, 0)[0];
}

int KeyLine(const std::string& text, const std::string& section, const std::string& key) {
  const char* const keys[] = {key.c_str()};
  return DecidingLines(text, section, keys, 1)[1];
}

int LineAt(const std::vector<NumberedLine>& lines, std::size_t offset) {
  const auto after = std::upper_bound(
      lines.begin(), lines.end(), offset,
      [](std::size_t value, const NumberedLine& line) { return value < line.offset; });
  return after == lines.begin() ? 1 : std::prev(after)->number;
}

std::vector<SectionHeader> SectionHeaders(const std::string& text) {
  std::vector<SectionHeader> headers;
  for (LineCursor cursor(text, kIniLineLimit); cursor.Next();) {
    const NumberedLine& raw = cursor.line();
    const std::string line = Trim(raw.text);
    if (!line.empty() && line[0] == '[')
      headers.push_back({HeaderName(line), raw.number, raw.offset});
  }
  return headers;
}

std::vector<NumberedLine> SectionBody(const std::string& text, const std::string& section) {
  const std::vector<NumberedLine> lines = SplitLines(text, kBodyLineLimit);
  std::vector<NumberedLine> body;
  for (std::size_t i = FindHeader(lines, Upper(section)) + 1; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i].text);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') break;
    body.push_back(lines[i]);
  }
  return body;
}

std::string FolderName(int position) { return FolderNames()[static_cast<std::size_t>(position)]; }

std::string SearchPath(int position, const std::string& file) {
  char path[kSearchPathCapacity] = {};
  return torvix::SearchPath(position, file.c_str(), path);
}

std::string ShownPath(int position, const std::string& file) {
  return FolderName(position) + "\\" + file;
}

std::string ReadDataRootValue() {
  char root[kDataRootCapacity] = {};
  bool found = false;
  return ReadDataRootFiles(root, &found) == TORVIX_STATUS_OK ? std::string(root) : std::string();
}

std::string EffectiveDataRoot(const std::string& dataRoot) {
  return dataRoot.empty() ? std::string("..\\dh") : dataRoot;
}

std::string TraceFilePath(const std::string& dataRoot) {
  return EffectiveDataRoot(dataRoot) + "\\clip.clp\\ums_err.com";
}

std::string ExtractCycleName(const std::string& line) { return AnalyseLine(line).cycleName; }

LineReading AnalyseLine(const std::string& line) {
  LineReading reading;
  LineAnalysis analysis{};
  // The analysis tells where the argument text it takes ends.
  struct Seen {
    const char* line;
    std::size_t* end;
  } seen{line.c_str(), &reading.argumentsEnd};
  const auto record = [](void* context, const WalkReport& report) {
    const Seen& where = *static_cast<const Seen*>(context);
    if (report.step == WalkStep::kValueText)
      *where.end = static_cast<std::size_t>(report.at - where.line) + report.length;
  };
  {
    WalkObserverScope observer(record, &seen);
    reading.status = AnalyseCycleLine(line.c_str(), &analysis);
  }
  if (reading.status != TORVIX_STATUS_OK) return reading;
  reading.callText = analysis.callText;
  reading.cycleName = analysis.cycleName;
  return reading;
}

const std::string* SourceText(const PanelConfig& config, const CycleSection& cycle) {
  (void)config;
  return cycle.sourceIndex < 0 ? nullptr : &cycle.sectionText;
}

const std::string& KeyValue(const std::vector<DescriptionKey>& keys, const std::string& name) {
  static const std::string none;
  for (const DescriptionKey& key : keys) {
    if (key.name == name) return key.value;
  }
  return none;
}

std::vector<int> DescriptionKeyLines(const CycleSection& cycle, const char* const* keys,
                                     int count) {
  std::vector<int> found(static_cast<std::size_t>(count), 0);
  if (cycle.sourceIndex < 0) return found;
  const std::vector<int> lines = DecidingLines(cycle.sectionText, cycle.lookupName, keys, count);
  for (int i = 0; i < count; ++i) {
    const int line = lines[static_cast<std::size_t>(i) + 1];
    if (line != 0) found[static_cast<std::size_t>(i)] = cycle.sectionLine + line - 1;
  }
  return found;
}

int DescriptionKeyLine(const CycleSection& cycle, const std::string& key) {
  if (cycle.sourceIndex < 0) return 0;
  const int line = KeyLine(cycle.sectionText, cycle.lookupName, key);
  return line == 0 ? 0 : cycle.sectionLine + line - 1;
}

PanelConfig ReadPanelConfig() {
  PanelConfig config;
  // Step 1: the dh.ini and wizard.ini of every folder, as the library reads
  // them whole (an empty file gives no text).
  for (int position = 0; position < kFolderCount; ++position) {
    FolderFile dh{position, ShownPath(position, "dh.ini"), ""};
    if (ReadLibraryText(SearchPath(position, "dh.ini"), &dh.text)) config.dhFiles.push_back(dh);
    FolderFile wizard{position, ShownPath(position, "wizard.ini"), ""};
    if (FileExists(SearchPath(position, "wizard.ini").c_str()) >= 0) {
      ReadLibraryText(SearchPath(position, "wizard.ini"), &wizard.text);
      config.wizardFiles.push_back(wizard);
    }
  }
  FindDataRoot(&config);
  // Step 2: the library's list of description files, and each file's
  // copies as the description cache holds them.
  ReadListedFiles(&config);
  for (ListedFile& file : config.files) {
    for (int position = 0; position < kFolderCount; ++position) {
      std::string text;
      if (!ReadLibraryText(SearchPath(position, file.name), &text)) continue;
      file.folders.push_back(position);
      file.texts.push_back(text);
    }
  }
  // Step 3: the cycles, and where each one's description comes from.
  std::set<std::string> seen;
  for (const ListedFile& file : config.files) {
    for (const std::string& text : file.texts) ScanSections(text, &seen, &config);
  }
  FindSources(&config);
  return config;
}

}  // namespace torvix::tool
