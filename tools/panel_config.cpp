// Reading a panel configuration with the standard library, by the same rules
// as the library's INI reader, description-file list and reference
// generation.
#include "panel_config.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <sstream>

namespace torvix::tool {

const char* const kSearchFolders[5] = {"user", "oem", "add_on", "veltra", "kov2"};

namespace {

// Longest line the library's INI value reader looks at.
constexpr std::size_t kIniLineLimit = 511;
// Longest line of a wizard.ini section body and of a description-file scan.
constexpr std::size_t kBodyLineLimit = 255;
// Longest description-file name the library keeps.
constexpr std::size_t kFileNameLimit = 63;
// Longest data root the library keeps.
constexpr std::size_t kDataRootLimit = 259;

// True for the six whitespace bytes the library knows.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// text without leading and trailing whitespace.
std::string Trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// text with a-z made upper case (no locale).
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// True when a and b are equal ignoring the case of a-z.
bool EqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// The lines of text (ended by CR, LF, CR LF or LF CR), each cut to limit
// characters as the library's line reader cuts them.
std::vector<std::string> SplitLines(const std::string& text, std::size_t limit) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string line;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
      // Step: a line longer than the limit loses its rest.
      if (line.size() < limit) line.push_back(text[i]);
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

// The upper-cased, trimmed name of a section header line (trimmed, begins
// with "[").
std::string HeaderName(const std::string& line) {
  const std::size_t close = line.find(']');
  const std::string inside =
      close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
  return Trim(Upper(inside));
}

// The index of the first line after the header of the first section named
// wanted (already upper case), or lines.size() when there is none.
std::size_t SectionStart(const std::vector<std::string>& lines, const std::string& wanted,
                         bool* found) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (!line.empty() && line[0] == '[' && HeaderName(line) == wanted) {
      *found = true;
      return i + 1;
    }
  }
  *found = false;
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

// True when key qualifies as a wizard.ini list key: it contains "INI_" and
// only digits (at least one) follow its first underscore.
bool IsListKey(const std::string& key) {
  if (key.find("INI_") == std::string::npos) return false;
  const std::string digits = key.substr(key.find('_') + 1);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

// The trimmed content lines of the first section named section.
std::vector<std::string> SectionBody(const std::string& text, const std::string& section) {
  const std::vector<std::string> lines = SplitLines(text, kBodyLineLimit);
  bool found = false;
  std::vector<std::string> body;
  for (std::size_t i = SectionStart(lines, Upper(section), &found); i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') break;
    body.push_back(line);
  }
  return body;
}

// Adds the description files that one wizard.ini lists.
void ReadWizardIni(const std::string& text, const std::string& listedIn, PanelConfig* config) {
  for (const std::string& line : SectionBody(text, "KOV_CycleWizard")) {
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
    if (!present) config->files.push_back({name, listedIn, {}, {}});
  }
}

// Adds the cycle sections of one description-file copy, each name once.
void ScanSections(const std::string& text, PanelConfig* config) {
  for (const std::string& raw : SplitLines(text, kBodyLineLimit)) {
    const std::string line = Trim(raw);
    const std::size_t close = line.find(']');
    if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
    const std::string call = Trim(line.substr(1, close - 1) + "()");
    if (call.empty() || call[0] == ';') continue;
    bool present = false;
    for (const CycleSection& cycle : config->cycles) {
      present = present || EqualNoCase(cycle.line, call);
    }
    if (!present)
      config->cycles.push_back({Trim(call.substr(0, call.size() - 2)), call, "", -1, -1});
  }
}

// Fills in where the library takes each cycle's description from: the
// first listed file, and in it the first copy in search order, whose text
// has a section for the extracted cycle name.
void FindSources(PanelConfig* config) {
  for (CycleSection& cycle : config->cycles) {
    const std::string wanted = ExtractCycleName(cycle.line);
    for (std::size_t index = 0; index < config->files.size() && cycle.sourceIndex < 0; ++index) {
      const ListedFile& file = config->files[index];
      for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
        bool found = false;
        SectionStart(SplitLines(file.texts[copy], kIniLineLimit), wanted, &found);
        if (!found) continue;
        cycle.sourceFile = std::string(kSearchFolders[file.folders[copy]]) + "\\" + file.name;
        cycle.sourceIndex = static_cast<int>(index);
        cycle.sourceCopy = static_cast<int>(copy);
        break;
      }
    }
  }
}

}  // namespace

std::string PortablePath(const std::string& path) {
  std::string result = path;
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

bool ReadFileText(const std::string& path, std::string* text) {
  std::ifstream in(PortablePath(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

IniLookup FindIniValue(const std::string& text, const std::string& section, const std::string& key,
                       std::string* value) {
  const std::vector<std::string> lines = SplitLines(text, kIniLineLimit);
  bool found = false;
  std::size_t i = SectionStart(lines, Upper(section), &found);
  if (!found) return IniLookup::kNoSection;
  const std::string wantedKey = Upper(key);
  for (; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') return IniLookup::kNoValue;
    const std::size_t equals = line.find('=');
    if (Trim(Upper(line.substr(0, equals))) != wantedKey) continue;
    // The first line of the key decides.
    if (equals == std::string::npos) return IniLookup::kNoValue;
    return CleanValue(line.substr(equals + 1), value) ? IniLookup::kFound : IniLookup::kNoValue;
  }
  return IniLookup::kNoValue;
}

std::string SearchPath(int position, const std::string& file) {
  return std::string("..\\") + kSearchFolders[position] + "\\" + file;
}

std::string ReadDataRoot() {
  for (int position = 0; position < 5; ++position) {
    std::string text;
    std::string value;
    if (!ReadFileText(SearchPath(position, "dh.ini"), &text)) continue;
    if (FindIniValue(text, "DHSTART", "kovhome", &value) == IniLookup::kFound) {
      // Step: the library keeps at most 259 characters of the data root.
      if (value.size() > kDataRootLimit) value.resize(kDataRootLimit);
      return value;
    }
  }
  return "";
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

PanelConfig ReadPanelConfig() {
  PanelConfig config;
  config.dataRoot = ReadDataRoot();
  for (int position = 0; position < 5; ++position) {
    std::string text;
    if (!ReadFileText(SearchPath(position, "wizard.ini"), &text)) continue;
    ++config.wizardFiles;
    ReadWizardIni(text, std::string(kSearchFolders[position]) + "\\wizard.ini", &config);
  }
  for (ListedFile& file : config.files) {
    for (int position = 0; position < 5; ++position) {
      std::string text;
      if (!ReadFileText(SearchPath(position, file.name), &text) || text.empty()) continue;
      file.folders.push_back(position);
      file.texts.push_back(text);
    }
  }
  for (const ListedFile& file : config.files) {
    for (const std::string& text : file.texts) ScanSections(text, &config);
  }
  FindSources(&config);
  return config;
}

}  // namespace torvix::tool
