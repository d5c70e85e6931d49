// Reading a panel configuration with the standard library, by the same rules
// as the library's INI reader, description-file list and reference
// generation, keeping the file and line of what it finds.
#include "panel_config.h"

#include <cstddef>

namespace torvix::tool {

const char* const kSearchFolders[kFolderCount] = {"user", "oem", "add_on", "veltra", "kov2"};

namespace {

// Longest line the library's INI value reader looks at.
constexpr std::size_t kIniLineLimit = 511;
// Longest line of a wizard.ini section body and of a description-file scan.
constexpr std::size_t kBodyLineLimit = 255;
// Longest description-file name the library keeps.
constexpr std::size_t kFileNameLimit = 63;
// Longest data root the library keeps.
constexpr std::size_t kDataRootLimit = 259;
// The bytes of a UTF-8 byte-order mark, which the library skips.
constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

// True for the six whitespace bytes the library knows.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The upper-cased, trimmed name of a section header line (trimmed, begins
// with "[").
std::string HeaderName(const std::string& line) {
  const std::size_t close = line.find(']');
  const std::string inside =
      close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
  return Trim(Upper(inside));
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

// The index of the line that decides key in the section whose header is at
// index header: its first key line, or lines.size() when none comes before
// the section's end.
std::size_t FindKey(const std::vector<NumberedLine>& lines, std::size_t header,
                    const std::string& key) {
  const std::string wanted = Upper(key);
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i].text);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') break;
    if (Trim(Upper(line.substr(0, line.find('=')))) == wanted) return i;
  }
  return lines.size();
}

// A value as the library takes it: trimmed, leading double quotes skipped,
// cut at the next double quote; false when nothing usable is left.
bool CleanValue(const std::string& raw, std::string* value) {
  std::string text = Trim(raw);
  if (text.find_first_not_of('"') == std::string::npos) return false;
  text = text.substr(text.find_first_not_of('"'));
  const std::size_t quote = text.find('"');
  if (quote != std::string::npos) text.resize(quote);
  *value = text;
  return true;
}

// Adds the description files that one wizard.ini lists.
void ReadWizardIni(const FolderFile& wizard, PanelConfig* config) {
  for (const NumberedLine& body : SectionBody(wizard.text, "KOV_CycleWizard")) {
    const std::string line = Trim(body.text);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (!IsListKey(Trim(line.substr(0, equals)))) continue;
    std::string name;
    if (!CleanValue(line.substr(equals + 1), &name)) continue;
    name = Trim(name);
    // Step: names the library cannot keep, and empty names, are skipped.
    if (name.empty() || name.size() > kFileNameLimit) continue;
    bool present = false;
    for (const ListedFile& file : config->files) present = present || EqualNoCase(file.name, name);
    if (!present) config->files.push_back({name, wizard.shown, body.number, {}, {}});
  }
}

// Adds the cycle sections of one description-file copy, each name once.
void ScanSections(const std::string& text, PanelConfig* config) {
  for (const NumberedLine& raw : SplitLines(text, kBodyLineLimit)) {
    const std::string line = Trim(raw.text);
    const std::size_t close = line.find(']');
    if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
    const std::string call = Trim(line.substr(1, close - 1) + "()");
    if (call.empty() || call[0] == ';') continue;
    bool present = false;
    for (const CycleSection& cycle : config->cycles) {
      present = present || EqualNoCase(cycle.line, call);
    }
    if (present) continue;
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
  for (CycleSection& cycle : config->cycles) {
    for (std::size_t index = 0; index < config->files.size() && cycle.sourceIndex < 0; ++index) {
      const ListedFile& file = config->files[index];
      for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
        const int line = SectionLine(file.texts[copy], cycle.lookupName);
        if (line == 0) continue;
        cycle.sourceFile = ShownPath(file.folders[copy], file.name);
        cycle.sourceIndex = static_cast<int>(index);
        cycle.sourceCopy = static_cast<int>(copy);
        cycle.sectionLine = line;
        break;
      }
    }
  }
}

// Fills in how the library comes to its data root: the first dh.ini that
// gives kovhome decides; without one, the last readable dh.ini decides
// the status.
void FindDataRoot(PanelConfig* config) {
  DataRootSource& source = config->dataRoot;
  for (std::size_t i = 0; i < config->dhFiles.size(); ++i) {
    const std::string& text = config->dhFiles[i].text;
    std::string value;
    source.status = ReadIniText(text, "DHSTART", "kovhome", &value);
    source.decidedBy = static_cast<int>(i);
    source.line = KeyLine(text, "DHSTART", "kovhome");
    if (source.line == 0) source.line = SectionLine(text, "DHSTART");
    if (source.status == TORVIX_STATUS_OK) {
      // Step: the library keeps at most 259 characters of the data root.
      if (value.size() > kDataRootLimit) value.resize(kDataRootLimit);
      source.root = value;
      return;
    }
  }
}

}  // namespace

std::vector<NumberedLine> SplitLines(const std::string& text, std::size_t limit) {
  std::vector<NumberedLine> lines;
  std::size_t i = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  while (i < text.size()) {
    NumberedLine line;
    line.number = static_cast<int>(lines.size()) + 1;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
      // Step: a line longer than the limit loses its rest.
      if (line.text.size() < limit) line.text.push_back(text[i]);
      ++i;
    }
    if (i < text.size()) {
      const char first = text[i++];
      const char pair = first == '\r' ? '\n' : '\r';
      if (i < text.size() && text[i] == pair) ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

StatusCode ReadIniText(const std::string& text, const std::string& section, const std::string& key,
                       std::string* value) {
  const std::vector<NumberedLine> lines = SplitLines(text, kIniLineLimit);
  const std::size_t header = FindHeader(lines, Upper(section));
  if (header == lines.size()) return TORVIX_STATUS_NOT_FOUND;
  const std::size_t found = FindKey(lines, header, key);
  if (found == lines.size()) return TORVIX_STATUS_DESCRIPTION_FAULTY;
  const std::string line = Trim(lines[found].text);
  const std::size_t equals = line.find('=');
  // The first line of the key decides.
  if (equals == std::string::npos) return TORVIX_STATUS_DESCRIPTION_FAULTY;
  return CleanValue(line.substr(equals + 1), value) ? TORVIX_STATUS_OK
                                                    : TORVIX_STATUS_DESCRIPTION_FAULTY;
}

int SectionLine(const std::string& text, const std::string& section) {
  const std::vector<NumberedLine> lines = SplitLines(text, kIniLineLimit);
  const std::size_t header = FindHeader(lines, Upper(section));
  return header == lines.size() ? 0 : lines[header].number;
}

int KeyLine(const std::string& text, const std::string& section, const std::string& key) {
  const std::vector<NumberedLine> lines = SplitLines(text, kIniLineLimit);
  const std::size_t header = FindHeader(lines, Upper(section));
  if (header == lines.size()) return 0;
  const std::size_t found = FindKey(lines, header, key);
  return found == lines.size() ? 0 : lines[found].number;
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

bool IsListKey(const std::string& key) {
  if (key.find("INI_") == std::string::npos) return false;
  const std::string digits = key.substr(key.find('_') + 1);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

std::string SearchPath(int position, const std::string& file) {
  return std::string("..\\") + kSearchFolders[position] + "\\" + file;
}

std::string ShownPath(int position, const std::string& file) {
  return std::string(kSearchFolders[position]) + "\\" + file;
}

std::string ReadDataRootValue() {
  PanelConfig config;
  for (int position = 0; position < kFolderCount; ++position) {
    FolderFile dh{position, ShownPath(position, "dh.ini"), ""};
    if (ReadFileText(SearchPath(position, "dh.ini"), &dh.text) && !dh.text.empty()) {
      config.dhFiles.push_back(dh);
    }
  }
  FindDataRoot(&config);
  return config.dataRoot.root;
}

std::string EffectiveDataRoot(const std::string& dataRoot) {
  return dataRoot.empty() ? std::string("..\\dh") : dataRoot;
}

std::string TraceFilePath(const std::string& dataRoot) {
  return EffectiveDataRoot(dataRoot) + "\\clip.clp\\ums_err.com";
}

std::string ExtractCycleName(const std::string& line) {
  std::string name = Upper(line.substr(0, line.find('(')));
  std::string collapsed;
  for (char c : Trim(name)) {
    if (IsBlank(c)) {
      if (collapsed.empty() || collapsed.back() != ' ') collapsed.push_back(' ');
    } else {
      collapsed.push_back(c);
    }
  }
  name = collapsed;
  const std::size_t blank = name.rfind(' ');
  if (blank != std::string::npos) {
    const std::string before = name.substr(0, blank);
    const std::string last = name.substr(blank + 1);
    if (before.size() >= 5 && before.compare(before.size() - 5, 5, "MCALL") == 0) {
      name = "MCALL " + last;
    } else {
      name = last;
    }
  }
  auto dropDigits = [&name](std::size_t from) {
    while (from < name.size() && name[from] >= '0' && name[from] <= '9') ++from;
    name = Trim(name.substr(from));
  };
  if (!name.empty() && name[0] == '/') dropDigits(1);
  if (!name.empty() && (name[0] == 'N' || name[0] == ':')) dropDigits(1);
  return name;
}

const std::string* SourceText(const PanelConfig& config, const CycleSection& cycle) {
  if (cycle.sourceIndex < 0) return nullptr;
  return &config.files[static_cast<std::size_t>(cycle.sourceIndex)]
              .texts[static_cast<std::size_t>(cycle.sourceCopy)];
}

std::string DescriptionValue(const PanelConfig& config, const CycleSection& cycle,
                             const std::string& key) {
  const std::string* text = SourceText(config, cycle);
  std::string value;
  if (text == nullptr || ReadIniText(*text, cycle.lookupName, key, &value) != TORVIX_STATUS_OK)
    return "";
  return value;
}

PanelConfig ReadPanelConfig() {
  PanelConfig config;
  // Step 1: the dh.ini and wizard.ini of every folder.  The library reads
  // no text from an empty file, so an empty dh.ini counts as none.
  for (int position = 0; position < kFolderCount; ++position) {
    FolderFile dh{position, ShownPath(position, "dh.ini"), ""};
    if (ReadFileText(SearchPath(position, "dh.ini"), &dh.text) && !dh.text.empty()) {
      config.dhFiles.push_back(dh);
    }
    FolderFile wizard{position, ShownPath(position, "wizard.ini"), ""};
    if (ReadFileText(SearchPath(position, "wizard.ini"), &wizard.text)) {
      config.wizardFiles.push_back(wizard);
    }
  }
  FindDataRoot(&config);
  // Step 2: the listed description files and their copies.
  for (const FolderFile& wizard : config.wizardFiles) ReadWizardIni(wizard, &config);
  for (ListedFile& file : config.files) {
    for (int position = 0; position < kFolderCount; ++position) {
      std::string text;
      if (!ReadFileText(SearchPath(position, file.name), &text) || text.empty()) continue;
      file.folders.push_back(position);
      file.texts.push_back(text);
    }
  }
  // Step 3: the cycles, and where each one's description comes from.
  for (const ListedFile& file : config.files) {
    for (const std::string& text : file.texts) ScanSections(text, &config);
  }
  FindSources(&config);
  return config;
}

}  // namespace torvix::tool
