// Reading a panel configuration through the library's own operations: its
// whole-file reading, INI reader, search order, description-file list, data
// root and line analysis.  What the tool adds is where things stand: the
// file and line of a section, a key or a list entry.
#include "panel/panel_config.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "config/description_fields.h"
#include "config/ini_file_list.h"
#include "config/ini_reader.h"
#include "config/search_order.h"
#include "config/section_index.h"
#include "config/wizard_names.h"
#include "interface/convert_driver.h"
#include "reference/reference_generation.h"
#include "reference/section_name_scan.h"
#include "text/file_io.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "text/walk_observer.h"
#include "trace/trace.h"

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

// What the library's body reading of a section reports: the content lines
// it takes (offsets in the text read), the header line that ends the body
// (npos when the text ends it) and, for the list reading of a wizard.ini,
// the file name each body line lists (null entries: none).
struct BodyReading {
  const char* base = nullptr;  // the text the offsets count from
  std::vector<std::size_t> lines;
  std::size_t end = std::string::npos;
  std::vector<std::optional<std::string>> listed;
};

void RecordBody(void* context, const WalkReport& report) {
  BodyReading& reading = *static_cast<BodyReading*>(context);
  const auto offset = [&] { return static_cast<std::size_t>(report.at - reading.base); };
  switch (report.step) {
    case WalkStep::kFileText:
      reading.base = report.at;
      break;
    case WalkStep::kBodyLine:
      reading.lines.push_back(offset());
      break;
    case WalkStep::kSectionEnd:
      reading.end = offset();
      break;
    case WalkStep::kListEntry:
      reading.listed.push_back(report.taken != nullptr ? std::optional<std::string>(report.taken)
                                                       : std::nullopt);
      break;
    default:
      break;
  }
}

// The body of the first section named section of text, as the library's
// body reading takes it.
BodyReading ReadBody(const char* text, const std::string& section) {
  BodyReading reading;
  reading.base = text;
  char* body = nullptr;
  WalkObserverScope observer(RecordBody, &reading);
  if (ReadIniSectionBody(section.c_str(), &body, kHeldTextName, nullptr, text)) FreeMem(body);
  return reading;
}

// Adds the description files that the library lists, each with the
// wizard.ini line that lists it first: the library's list reading of every
// wizard.ini in search order tells which body line lists which name; each
// name is taken once (case ignored).  An empty name is left out, as every
// caller of the list skips it.
void ReadListedFiles(PanelConfig* config) {
  for (const FolderFile& wizard : config->wizardFiles) {
    BodyReading reading;
    {
      WalkObserverScope observer(RecordBody, &reading);
      ReadWizardNames(
          SearchPath(wizard.position, "wizard.ini").c_str(),
          [](void*, const char*) -> StatusCode { return TORVIX_STATUS_OK; }, nullptr);
    }
    // The n-th list entry is the n-th body line.
    const std::vector<NumberedLine> numbered = SplitLines(wizard.text, kBodyLineLimit);
    for (std::size_t n = 0; n < reading.listed.size() && n < reading.lines.size(); ++n) {
      const std::optional<std::string>& name = reading.listed[n];
      if (!name || name->empty()) continue;
      const bool seen =
          std::any_of(config->files.begin(), config->files.end(),
                      [&](const ListedFile& f) { return EqualNoCase(f.name, *name); });
      if (seen) continue;
      ListedFile file;
      file.name = *name;
      file.listedIn = wizard.shown;
      file.listedLine = LineAt(numbered, reading.lines[n]);
      config->files.push_back(file);
    }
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

// The numbers of the lines in which offsets of one text lie, found by
// walking its lines forward (the offsets asked for mostly ascend; a smaller
// one walks again from the top), so that a large text is never held line by
// line.
class LineNumbers {
 public:
  explicit LineNumbers(const std::string& text) : text_(text) {}
  int At(std::size_t offset) {
    if (!cursor_ || offset < current_.offset) {
      cursor_.emplace(text_, kIniLineLimit);
      current_ = {1, 0};
      ahead_.reset();
    }
    for (;;) {
      if (!ahead_) {
        if (!cursor_->Next()) break;
        ahead_ = Place{cursor_->line().number, cursor_->line().offset};
      }
      if (ahead_->offset > offset) break;
      current_ = *ahead_;
      ahead_.reset();
    }
    return current_.number;
  }

 private:
  struct Place {
    int number;
    std::size_t offset;
  };
  const std::string& text_;
  std::optional<LineCursor> cursor_;
  Place current_{1, 0};
  std::optional<Place> ahead_;
};

// Fills in where the library takes each cycle's description from: its
// search through the copies of each listed file in list order, until a
// copy's reading ends it, tells the copy and its section header line; the
// section runs to the header line at which the library's body reading of
// that section stops.
void FindSources(PanelConfig* config) {
  struct Search {
    const char* base = nullptr;  // the text of the copy read last
    std::size_t header = std::string::npos;
    std::size_t reads = 0;  // copies read
  };
  const auto record = [](void* context, const WalkReport& report) {
    Search& search = *static_cast<Search*>(context);
    if (report.step == WalkStep::kDescriptionCopy) {
      search.base = report.at;
      search.header = std::string::npos;
      ++search.reads;
    } else if (report.step == WalkStep::kSectionHeader && search.base != nullptr) {
      search.header = static_cast<std::size_t>(report.at - search.base);
    }
  };
  // Each listed file's copies, in search order, each with the index of its
  // section headers that the library's lookups use from a copy's second
  // read on (a search from the top for every cycle would take the square
  // of the sections).
  std::vector<std::vector<DescriptionCopy>> copies(config->files.size());
  std::vector<std::vector<std::string>> paths(config->files.size());
  std::vector<std::unique_ptr<SectionIndex, void (*)(SectionIndex*)>> indexes;
  for (std::size_t index = 0; index < config->files.size(); ++index) {
    const ListedFile& file = config->files[index];
    for (std::size_t copy = 0; copy < file.texts.size(); ++copy)
      paths[index].push_back(SearchPath(file.folders[copy], file.name));
    for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
      indexes.emplace_back(new SectionIndex{0, nullptr, 0, nullptr, nullptr, 0, 0},
                           [](SectionIndex* held) {
                             ReleaseSectionIndex(held);
                             delete held;
                           });
      // Without an index (no memory) the search reads from the top.
      const bool indexed =
          BuildSectionIndex(file.texts[copy].c_str(), indexes.back().get()) == TORVIX_STATUS_OK;
      copies[index].push_back({file.texts[copy].c_str(), paths[index][copy].c_str(),
                               indexed ? indexes.back().get() : nullptr});
    }
  }
  // The description a search reads into (only where it is found matters).
  std::string string(kStringCapacity, '\0'), mname(kMnameCapacity, '\0'), dir(kDirCapacity, '\0'),
      dname(kDnameCapacity, '\0'), output(kOutputCapacity, '\0');
  CycleDescription description{&string[0], &mname[0], &dir[0], &dname[0], &output[0], 0, 0, 0};
  // The line numbers of the copies that describe a cycle.
  std::map<std::pair<std::size_t, std::size_t>, LineNumbers> numbered;
  for (CycleSection& cycle : config->cycles) {
    std::vector<std::string> passed;
    for (std::size_t index = 0; index < config->files.size(); ++index) {
      Search search;
      int decided = -1;
      StatusCode status = TORVIX_STATUS_OK;
      {
        WalkObserverScope observer(record, &search);
        status =
            FindDescriptionInCopies(copies[index].data(), static_cast<int>(copies[index].size()),
                                    cycle.lookupName.c_str(), &description, &decided);
      }
      // The copies read before the one that decides (all read, without one).
      const ListedFile& file = config->files[index];
      const std::size_t passedHere = decided < 0 ? search.reads : search.reads - 1;
      for (std::size_t k = 0; k < passedHere && k < file.folders.size(); ++k)
        passed.push_back(ShownPath(file.folders[k], file.name));
      if (!EndsDescriptionSearch(status)) continue;
      // A copy that ended the search without its section header (no memory)
      // says nothing about where the section stands.
      if (decided < 0 || search.header == std::string::npos) break;
      const auto copy = static_cast<std::size_t>(decided);
      const std::string& text = file.texts[copy];
      // The body reading from the header line on finds that header first.
      const BodyReading body = ReadBody(text.c_str() + search.header, cycle.lookupName);
      const std::size_t end =
          body.end == std::string::npos ? text.size() : search.header + body.end;
      LineNumbers& lines = numbered.try_emplace({index, copy}, text).first->second;
      cycle.sourceFile = ShownPath(file.folders[copy], file.name);
      cycle.sourceIndex = static_cast<int>(index);
      cycle.sourceCopy = decided;
      cycle.sectionLine = lines.At(search.header);
      cycle.sectionText = text.substr(search.header, end - search.header);
      cycle.passedCopies = passed;
      break;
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
  const BodyReading reading = ReadBody(text.c_str(), section);
  const std::vector<NumberedLine> lines = SplitLines(text, kBodyLineLimit);
  std::vector<NumberedLine> body;
  for (std::size_t offset : reading.lines)
    body.push_back(lines[static_cast<std::size_t>(LineAt(lines, offset)) - 1]);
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
  return dataRoot.empty() ? std::string(kDefaultDataRoot) : dataRoot;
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
