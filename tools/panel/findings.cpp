// Finding what changes a result unnoticed in a panel configuration.
#include "panel/findings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "file_text.h"
#include "tool_platform.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// The description keys whose text the library uses as a name; String is
// NC text, where ";" begins an NC comment on purpose.
const char* const kNameKeys[] = {"Mname", "Dir", "Dname", "Output"};

// Longest line the scan for description sections looks at.
constexpr std::size_t kScanLineLimit = 511;

// The file names of the five folders that are no description files.
const char* const kOtherConfigFiles[] = {"wizard.ini", "dh.ini"};

// True when c is a UTF-8 continuation byte.
bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The bytes as hexadecimal pairs, e.g. "C3 A4".
std::string HexBytes(const std::string& bytes) {
  std::string result;
  for (char c : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
    if (!result.empty()) result += " ";
    result += pair;
  }
  return result;
}

// A value that holds ";": what an end-of-line comment does to it.
Finding CommentFinding(const std::string& file, int line, const std::string& key,
                       const std::string& value) {
  return {file, line,
          key + " = \"" + value +
              "\": INI files have no end-of-line comments, so the text from \";\" on is part "
              "of the value; put the comment on a line of its own that begins with \";\""};
}

// True when name is one of the five configuration folders (in any case, as
// Windows compares folder names).
bool IsSearchFolder(const std::string& name) {
  for (int position = 0; position < kFolderCount; ++position) {
    if (EqualNoCase(name, FolderName(position))) return true;
  }
  return false;
}

// The names of the regular files in folder, sorted ("" entries skipped).
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) names.push_back(AnsiPath(it->path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// True when text has a section with a key line for Mname, as every cycle
// description has.
bool HoldsDescriptions(const std::string& text) {
  bool inSection = false;
  for (const NumberedLine& raw : SplitLines(text, kScanLineLimit)) {
    const std::string line = Trim(raw.text);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      inSection = true;
    } else if (inSection && Trim(Upper(line.substr(0, line.find('=')))) == "MNAME") {
      return true;
    }
  }
  return false;
}

// True when the library's description-file list holds name.
bool IsListed(const PanelConfig& config, const std::string& name) {
  for (const ListedFile& file : config.files) {
    if (EqualNoCase(file.name, name)) return true;
  }
  return false;
}

// True when name ends with ".ini" in any case.
bool IsIniName(const std::string& name) {
  return name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".ini");
}

}  // namespace

std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
  }
  return length;
}

std::vector<Finding> ListFindings(const PanelConfig& config) {
  std::vector<Finding> findings;
  // Step 1: listed files that no folder holds.
  for (const ListedFile& file : config.files) {
    if (!file.folders.empty()) continue;
    findings.push_back({file.listedIn, file.listedLine,
                        "lists " + file.name +
                            ", but no folder (user, oem, add_on, veltra, kov2) holds it, or only "
                            "empty: its cycles are missing from every conversion"});
  }
  // Step 2: lines of [KOV_CycleWizard] whose key looks like a list key but
  // whose file the library did not list.
  for (const FolderFile& wizard : config.wizardFiles) {
    for (const NumberedLine& body : SectionBody(wizard.text, "KOV_CycleWizard")) {
      const std::string line = Trim(body.text);
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = Trim(line.substr(0, equals));
      const std::string name = ListedName(line.substr(equals + 1));
      if (name.empty() || Upper(key).find("INI") == std::string::npos || IsListed(config, name)) {
        continue;
      }
      findings.push_back({wizard.shown, body.number,
                          "the key " + key +
                              " does not count: the library takes only keys that hold INI_ in "
                              "upper case with nothing but digits after their first underscore "
                              "(INI_1, INI_2, ...), so " +
                              name + " is not listed"});
    }
  }
  // Step 3: description files in a folder that no wizard.ini lists.
  for (int position = 0; position < kFolderCount; ++position) {
    for (const std::string& name : FileNames(PathOf(PortablePath(SearchPath(position, ""))))) {
      if (!IsIniName(name)) continue;
      bool other = false;
      for (const char* config_file : kOtherConfigFiles)
        other = other || EqualNoCase(name, config_file);
      std::string text;
      if (other || IsListed(config, name) || !ReadLibraryText(SearchPath(position, name), &text) ||
          !HoldsDescriptions(text)) {
        continue;
      }
      findings.push_back({ShownPath(position, name), 0,
                          "holds cycle descriptions, but no wizard.ini lists it: the library "
                          "never reads it; add INI_<n>=" +
                              name + " to [KOV_CycleWizard] of a wizard.ini"});
    }
  }
  // Step 4: a wizard.ini beside the five folders, in the panel folder or
  // in a folder of its own (run, for instance).
  std::vector<std::string> places = {""};
  std::error_code error;
  for (fs::directory_iterator it("..", error), end; !error && it != end; it.increment(error)) {
    const std::string name = AnsiPath(it->path().filename());
    if (it->is_directory(error) && !IsSearchFolder(name)) places.push_back(name);
  }
  std::sort(places.begin(), places.end());
  for (const std::string& place : places) {
    for (const std::string& name :
         FileNames(place.empty() ? fs::path("..") : fs::path("..") / place)) {
      if (!EqualNoCase(name, "wizard.ini")) continue;
      findings.push_back({place.empty() ? name : place + "\\" + name, 0,
                          "lies outside the five configuration folders: the library reads "
                          "wizard.ini only from user, oem, add_on, veltra and kov2"});
    }
  }
  return findings;
}

std::vector<Finding> PanelCommentFindings(const PanelConfig& config) {
  std::vector<Finding> findings;
  for (const FolderFile& wizard : config.wizardFiles) {
    for (const NumberedLine& body : SectionBody(wizard.text, "KOV_CycleWizard")) {
      const std::string line = Trim(body.text);
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string value = Trim(line.substr(equals + 1));
      if (value.empty() || value[0] == '"' || value.find(';') == std::string::npos ||
          !IsListed(config, ListedName(value))) {
        continue;
      }
      findings.push_back(
          CommentFinding(wizard.shown, body.number, Trim(line.substr(0, equals)), value));
    }
  }
  const DataRootSource& source = config.dataRoot;
  if (source.status == TORVIX_STATUS_OK && source.root.find(';') != std::string::npos) {
    findings.push_back(CommentFinding(config.dhFiles[source.decidedBy].shown, source.line,
                                      "kovhome", source.root));
  }
  return findings;
}

std::vector<Finding> Utf8Findings(const std::string& shown, const std::string& text) {
  std::size_t i =
      text.compare(0, kByteOrderMarkLength, kByteOrderMark) == 0 ? kByteOrderMarkLength : 0;
  int line = 1;
  int firstLine = 0;
  std::string firstBytes;
  int lines = 0;
  int lastCounted = 0;
  for (; i < text.size(); ++i) {
    // Step: line ends as the library's line reader counts them.
    if (text[i] == '\r' || text[i] == '\n') {
      if (i + 1 < text.size() && text[i + 1] == (text[i] == '\r' ? '\n' : '\r')) ++i;
      ++line;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(text, i);
    if (length == 0) continue;
    if (firstLine == 0) {
      firstLine = line;
      firstBytes = text.substr(i, length);
    }
    if (lastCounted != line) ++lines;
    lastCounted = line;
    i += length - 1;
  }
  if (firstLine == 0) return {};
  std::string text_ = "bytes " + HexBytes(firstBytes) + " (\"" + firstBytes +
                      "\" in UTF-8) stand for " + std::to_string(firstBytes.size()) +
                      " characters in the ANSI code page that the library reads";
  if (lines > 1) text_ += " (and " + std::to_string(lines - 1) + " more lines)";
  text_ += ": save the file in the ANSI code page (Windows-1252), not as UTF-8";
  return {{shown, firstLine, text_}};
}

std::vector<Finding> CycleFindings(const PanelConfig& config, const CycleSection& cycle,
                                   const std::string& maskShown, const MaskScan& scan) {
  std::vector<Finding> findings;
  // Step 1: a section name that loses its leading N (or block number).
  if (!cycle.name.empty() && cycle.lookupName != Upper(cycle.name)) {
    std::string where;
    int line = 0;
    for (const ListedFile& file : config.files) {
      for (std::size_t copy = 0; copy < file.texts.size() && line == 0; ++copy) {
        line = SectionLine(file.texts[copy], cycle.name);
        if (line != 0) where = ShownPath(file.folders[copy], file.name);
      }
      if (line != 0) break;
    }
    findings.push_back({where, line,
                        "section [" + cycle.name + "]: the library reads the name of a call " +
                            cycle.name + "(...) as " + cycle.lookupName +
                            " (a leading N, / or : and the digits after it are dropped) and "
                            "looks for [" +
                            cycle.lookupName + "]"});
  }
  const std::string* text = SourceText(config, cycle);
  if (text == nullptr) return findings;
  // Step 2: name values with an end-of-line comment.
  for (const char* key : kNameKeys) {
    const std::string value = DescriptionValue(config, cycle, key);
    if (value.find(';') == std::string::npos) continue;
    findings.push_back(
        CommentFinding(cycle.sourceFile, KeyLine(*text, cycle.lookupName, key), key, value));
  }
  // Step 3: the marker the library takes belongs to another mask.
  const std::string mname = DescriptionValue(config, cycle, "Mname");
  if (scan.markerOfOtherMask) {
    findings.push_back({maskShown, scan.markerLine,
                        "the first marker line that holds //M(" + mname + " is that of mask " +
                            scan.markerName + ": the library takes its DEF lines for Mname " +
                            mname + " of [" + cycle.name + "]; put the //M(" + mname +
                            " mask before it or choose a name that is no prefix of another"});
  }
  // Step 4: the template's parameter count against Anzp.
  const std::string anzp = DescriptionValue(config, cycle, "Anzp");
  const int expected = std::atoi(anzp.c_str());
  const int pieces = static_cast<int>(scan.stringPieces.size());
  if (scan.templateLine != 0 && !anzp.empty() && pieces != expected) {
    findings.push_back(
        {maskShown, scan.templateLine,
         "the template line " + scan.templateText + " has " + std::to_string(pieces) +
             " parameters, but Anzp = " + std::to_string(expected) + " in " + cycle.sourceFile +
             " for [" + cycle.name + "]: the block's call line gets " + std::to_string(pieces) +
             " values, but its placeholder line is made for " + std::to_string(expected)});
  }
  return findings;
}

std::string FindingText(const Finding& finding) {
  std::string text;
  if (!finding.file.empty()) text = finding.file;
  if (finding.line != 0) text += (text.empty() ? "line " : " line ") + std::to_string(finding.line);
  if (!text.empty()) text += ": ";
  return text + finding.text;
}

}  // namespace torvix::tool
