// Finding what changes a result unnoticed in a panel configuration.
#include "panel/findings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "config/ini_file_list.h"
#include "config/ini_reader.h"
#include "panel/silent_loss.h"
#include "support/file_text.h"
#include "support/tool_platform.h"
#include "text/file_io.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// The description keys whose text the library uses as a name; String is
// NC text, where ";" begins an NC comment on purpose.
const char* const kNameKeys[] = {"Mname", "Dir", "Dname", "Output"};

// Longest listed name the library's list entries hold.
constexpr std::size_t kListedNameLimit = kIniFileNameCapacity - 1;

// Longest line the scan for description sections looks at: as long as the
// library's INI reader reads.
constexpr std::size_t kScanLineLimit = kIniValueLineCapacity - 1;

// The file names of the five folders that are no description files.
const char* const kOtherConfigFiles[] = {"wizard.ini", "dh.ini"};

// True when c is a UTF-8 continuation byte.
bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The bytes as hexadecimal pairs, e.g. "C3 A4".
std::string HexBytes(const std::string& bytes) {
  // The cast keeps a byte from 0x80 up from being sign-extended where char is signed: C3 would
  // become FFFFFFC3 and be cut to "FFF" by the buffer. Four characters hold the two digits and the
  // terminating zero.
  std::string result;
  for (char c : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
    if (!result.empty()) result += " ";
    result += pair;
  }
  return result;
}

// A value that holds ";" (rule T208 or T302): what an end-of-line comment
// does to it.  text is the file's text, which gives the column of the ";".
Finding CommentFinding(const char* rule, const std::string& file, const std::string& text, int line,
                       const std::string& key, const std::string& value) {
  // The column is that of the first ";" in the line as written, not within the value.
  // CycleFindings fills in the cycle name afterwards; for panel files it stays empty.
  const int column = ColumnOf(text, line, ";");
  return {rule,
          file,
          line,
          column,
          "",
          key + " = \"" + value +
              "\": INI files have no end-of-line comments, so the text from \";\" on is part "
              "of the value; put the comment on a line of its own that begins with \";\"",
          {}};
}

// The names of the entries of folder that equal name in any case but not
// exactly.
std::vector<std::string> OtherCaseNames(const fs::path& folder, const std::string& name) {
  // The error_code overloads keep a folder that is absent or unreadable from throwing; it simply
  // yields no names. An exact match is left out, so a correctly written name alone gives an empty
  // result.
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (entry != name && EqualNoCase(entry, name)) names.push_back(entry);
  }
  // Directory order is unspecified, so the names are sorted to give the same message on each run.
  std::sort(names.begin(), names.end());
  return names;
}

// True when folder has an entry of exactly that name (listed, since a
// look-up by name finds one in another case on Windows).
bool HoldsExactName(const fs::path& folder, const std::string& name) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string() == name) return true;
  }
  return false;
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
  // Subfolders are passed over, and an absent folder gives an empty list. The sorted result keeps
  // the order of the findings built from it stable.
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
  for (LineCursor cursor(text, kScanLineLimit); cursor.Next();) {
    const std::string line = Trim(cursor.line().text);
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
  // Letter case is ignored, so a file whose name differs from the listed one in case counts as
  // listed. ListFindings reports it as T203 and not a second time as an unlisted file.
  for (const ListedFile& file : config.files) {
    if (EqualNoCase(file.name, name)) return true;
  }
  return false;
}

// True when name ends with ".ini" in any case.
bool IsIniName(const std::string& name) {
  // The length test comes first because size() - 4 would wrap around for shorter names. A file
  // named just ".ini" is not accepted.
  return name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".ini");
}

// The column of the first non-blank character of line in the mask file
// (read again: only a finding needs it), 1 when it cannot be read.
int MaskLineColumn(const std::string& maskFile, int line) {
  std::string text;
  if (!ReadLibraryText(maskFile, &text)) return 1;
  return ColumnOf(text, line, "");
}

}  // namespace

Severity Finding::severity() const {
  if (graded) return *graded;
  const Rule* found = FindRule(rule);
  return found == nullptr ? Severity::kError : found->severity;
}

// Turns a path below the panel folder, such as "oem\wizard.ini", into "..\oem\wizard.ini". This
// fits a working directory directly below the panel folder, which ListFindings also assumes when
// it goes through "..".
std::string PanelFile(const std::string& shown) { return "..\\" + shown; }

int ColumnOf(const std::string& text, int line, const std::string& needle) {
  if (line <= 0) return 0;
  for (LineCursor cursor(text, text.size()); cursor.Next();) {
    if (cursor.line().number == line) return ColumnIn(cursor.line().text, needle);
  }
  return 0;
}

int ColumnIn(const std::string& written, const std::string& needle) {
  std::size_t at = needle.empty() ? std::string::npos : written.find(needle);
  if (at == std::string::npos) at = written.find_first_not_of(" \t");
  return at == std::string::npos ? 1 : static_cast<int>(at) + 1;
}

// Gives the length, 2 to 4, of the UTF-8 sequence that begins at i, or 0 when none does; i must
// lie within text. The bytes C3 A4 give 2. A single ANSI byte E4 before "n" asks for three bytes,
// but "n" is no continuation byte, so the result is 0.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  // C0 and C1 are left out because they could only begin overlong forms, and lead bytes above F4
  // because they would lie beyond the last Unicode code point.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  // The length is checked before the loop reads ahead, so a sequence cut off by the end of the
  // text gives 0 and nothing past the end is read.
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
  }
  return length;
}

namespace {

// The findings about one listed file: a name that differs from the file's
// in letter case only, no folder holding it (or only empty copies), and
// its empty copies beside one with text.
void ListedFileFindings(const PanelConfig& config, const ListedFile& file,
                        std::vector<Finding>* findings) {
  const std::string listedIn = PanelFile(file.listedIn);
  const std::string* wizardText = nullptr;
  for (const FolderFile& wizard : config.wizardFiles) {
    if (wizard.shown == file.listedIn) wizardText = &wizard.text;
  }
  const int column = wizardText == nullptr ? 0 : ColumnOf(*wizardText, file.listedLine, file.name);
  std::string otherCase;
  std::string twins;  // folders that hold the exact name as well
  for (int position = 0; position < kFolderCount; ++position) {
    const fs::path folder = PortablePath(SearchPath(position, ""));
    for (const std::string& name : OtherCaseNames(folder, file.name)) {
      otherCase += (otherCase.empty() ? "" : ", ") + ShownPath(position, name);
      if (HoldsExactName(folder, file.name) &&
          twins.find(FolderName(position)) == std::string::npos)
        twins += (twins.empty() ? "" : ", ") + std::string(FolderName(position));
    }
  }
  if (!otherCase.empty()) {
    const std::string message =
        twins.empty()
            ? "lists " + file.name + ", but " + otherCase +
                  " differs from it in letter case only: the library finds it on Windows and "
                  "on Linux alike, but tools and file systems that compare names exactly do "
                  "not; write the name exactly as the file is named"
            : "lists " + file.name + ", and " + twins + " also holds " + otherCase +
                  ", which differs from it in letter case only: Windows can hold only one of "
                  "them (which one it finds depends on the copy), the library on Linux takes "
                  "the exact name; keep one file under the listed name";
    findings->push_back({"T203", listedIn, file.listedLine, column, "", message, {}});
  }
  if (file.folders.empty()) {
    // A name with a folder part never matches: the library looks the
    // name up in each of the five folders and compares file names only.
    const std::size_t slash = file.name.find_last_of("\\/");
    const std::string bare = slash == std::string::npos ? "" : file.name.substr(slash + 1);
    findings->push_back({"T201",
                         listedIn,
                         file.listedLine,
                         column,
                         "",
                         "lists " + file.name +
                             ", but no folder (user, oem, add_on, veltra, kov2) holds it, or only "
                             "empty: every cycle is looked up in it in vain, and the cycles "
                             "meant to be in it are missing from every conversion" +
                             (bare.empty() ? std::string()
                                           : "; the library looks a listed name up in each "
                                             "folder and compares file names only, so a name "
                                             "with a folder part never matches: write " +
                                                 bare),
                         {}});
    if (!bare.empty()) findings->back().fix = "write " + bare;
    return;
  }
  for (int position = 0; position < kFolderCount; ++position) {
    const bool held =
        std::find(file.folders.begin(), file.folders.end(), position) != file.folders.end();
    if (held || FileExists(SearchPath(position, file.name).c_str()) < 0) continue;
    // An empty copy changes no block (the library takes every cycle from
    // the copies with text), but a configurer may have meant it to hold
    // some: a warning.
    findings->push_back({"T202",
                         PanelFile(ShownPath(position, file.name)),
                         0,
                         0,
                         "",
                         "is empty, while " + ShownPath(file.folders.front(), file.name) +
                             " has text: the library reads no cycle from this copy and takes "
                             "every cycle of " +
                             file.name +
                             " from the copies with text; fill it, or remove it if it is not "
                             "meant to hold cycles",
                         {}});
    findings->back().fix = "fill it, or remove it if it is not meant to hold cycles";
  }
}

// The lines of [KOV_CycleWizard] whose key looks like a list key but whose
// file the library did not list (also a line without "=" that holds a key
// and a file name); an error when the file holds cycles that no list names
// (added to explained, the upper-case names whose loss a finding explains).
std::vector<Finding> UncountedListLineFindings(const PanelConfig& config,
                                               std::set<std::string>* explained) {
  std::vector<Finding> findings;
  for (const FolderFile& wizard : config.wizardFiles) {
    for (const NumberedLine& body : SectionBody(wizard.text, "KOV_CycleWizard")) {
      const std::string line = Trim(body.text);
      const std::size_t equals = line.find('=');
      const std::size_t blank = line.find_first_of(" \t");
      const bool noEquals = equals == std::string::npos;
      if (noEquals && blank == std::string::npos) continue;
      const std::string key = Trim(line.substr(0, noEquals ? blank : equals));
      const std::string name = ListedName(line.substr((noEquals ? blank : equals) + 1));
      if (name.empty() || Upper(key).find("INI") == std::string::npos || IsListed(config, name)) {
        continue;
      }
      const std::string lost = LostCyclesOfFile(config, name);
      // The literal fix: the key in upper case when that counts.
      std::string upperKey = Upper(key);
      const std::size_t underscore = upperKey.find('_');
      const bool upperCounts =
          upperKey.find("INI_") != std::string::npos && underscore + 1 < upperKey.size() &&
          upperKey.find_first_not_of("0123456789", underscore + 1) == std::string::npos;
      // A key that counts with a name longer than the library's list
      // entries hold: the library leaves the name out.
      const bool tooLong =
          !noEquals && upperCounts && upperKey == key && name.size() > kListedNameLimit;
      std::string why =
          noEquals
              ? "the line " + line + " has no \"=\", so the library takes no list entry from it"
              : "the key " + key +
                    " does not count: the library takes only keys that hold INI_ in upper "
                    "case with nothing but digits after their first underscore (INI_1, "
                    "INI_2, ...)";
      if (tooLong) {
        why = "the name is " + std::to_string(name.size()) +
              " characters long: the library leaves out a listed name of more than " +
              std::to_string(kListedNameLimit);
      }
      const std::string fix =
          tooLong ? "rename the file to at most " + std::to_string(kListedNameLimit) + " characters"
          : noEquals    ? "write " + key + "=" + name
          : upperCounts ? "write " + upperKey + " for " + key
                        : std::string(
                              "write the key as INI_ and digits, "
                              "e.g. INI_9");
      Finding finding{"T204",
                      PanelFile(wizard.shown),
                      body.number,
                      ColumnOf(wizard.text, body.number, key),
                      "",
                      why + ", so " + name + " is not listed" +
                          (lost.empty() ? "" : " and its cycles " + lost + " are lost") + "; " +
                          fix,
                      {}};
      finding.fix = fix;
      if (!lost.empty()) {
        finding.graded = Severity::kError;
        explained->insert(Upper(name));
      }
      findings.push_back(finding);
    }
  }
  return findings;
}

// Adds to explained the names that the lines of a misspelt list section
// name: the finding about the section explains their files' loss.
void AddNamesOfNearListSections(const PanelConfig& config, std::set<std::string>* explained) {
  for (const FolderFile& wizard : config.wizardFiles) {
    for (const SectionHeader& header : SectionHeaders(wizard.text)) {
      if (header.name == "KOV_CYCLEWIZARD" || EditDistance(header.name, "KOV_CYCLEWIZARD") > 3)
        continue;
      for (const NumberedLine& body : SectionBody(wizard.text, header.name)) {
        const std::size_t equals = body.text.find('=');
        if (equals != std::string::npos)
          explained->insert(Upper(ListedName(body.text.substr(equals + 1))));
      }
    }
  }
}

// The description files in a folder that no wizard.ini lists (but for
// those whose loss another finding explains).
std::vector<Finding> UnlistedFileFindings(const PanelConfig& config,
                                          const std::set<std::string>& explained) {
  std::vector<Finding> findings;
  for (int position = 0; position < kFolderCount; ++position) {
    for (const std::string& name : FileNames(PathOf(PortablePath(SearchPath(position, ""))))) {
      if (!IsIniName(name)) continue;
      bool other = false;
      for (const char* config_file : kOtherConfigFiles)
        other = other || EqualNoCase(name, config_file);
      std::string text;
      if (other || IsListed(config, name) || explained.count(Upper(name)) != 0 ||
          !ReadLibraryText(SearchPath(position, name), &text) || !HoldsDescriptions(text)) {
        continue;
      }
      findings.push_back({"T205",
                          PanelFile(ShownPath(position, name)),
                          0,
                          0,
                          "",
                          "holds cycle descriptions, but no wizard.ini lists it: the library "
                          "never reads it; add INI_<n>=" +
                              name + " to [KOV_CycleWizard] of a wizard.ini",
                          {}});
    }
  }
  return findings;
}

// A wizard.ini beside the five folders, in the panel folder or in a folder
// of its own (run, for instance).
std::vector<Finding> StrayWizardFindings() {
  std::vector<Finding> findings;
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
      findings.push_back({"T206",
                          PanelFile(place.empty() ? name : place + "\\" + name),
                          0,
                          0,
                          "",
                          "lies outside the five configuration folders: the library reads "
                          "wizard.ini only from user, oem, add_on, veltra and kov2",
                          {}});
    }
  }
  return findings;
}

}  // namespace

std::vector<Finding> ListFindings(const PanelConfig& config) {
  std::vector<Finding> findings;
  // Step 1: listed files that no folder holds, copies that are empty, and
  // files whose name differs from the listed one in letter case only.
  for (const ListedFile& file : config.files) ListedFileFindings(config, file, &findings);
  // Step 2: list lines that do not count, and misspelt list sections.
  std::set<std::string> explained;
  for (Finding& finding : UncountedListLineFindings(config, &explained))
    findings.push_back(std::move(finding));
  const std::vector<Finding> listSections = ListSectionFindings(config);
  AddNamesOfNearListSections(config, &explained);
  // Step 3: description files that no wizard.ini lists.
  for (Finding& finding : UnlistedFileFindings(config, explained))
    findings.push_back(std::move(finding));
  // Step 4: a wizard.ini outside the five folders.
  for (Finding& finding : StrayWizardFindings()) findings.push_back(std::move(finding));
  // Step 5: lists that give nothing, bytes that hide text, and lines of the
  // description files that the library reads past.
  findings.insert(findings.end(), listSections.begin(), listSections.end());
  std::set<std::string> utf16;
  for (const RawFile& raw : ReadRawPanelFiles(config)) {
    for (const Finding& finding : HiddenTextFindings(raw)) {
      if (finding.rule == "T209") utf16.insert(finding.file);
      findings.push_back(finding);
    }
  }
  for (const Finding& finding : StrayLineFindings(config, utf16)) findings.push_back(finding);
  return findings;
}

// Looks for ";" in the panel's own settings, the wizard.ini list values and the data root. The
// description keys of a cycle are examined by CycleFindings under T302.
std::vector<Finding> PanelCommentFindings(const PanelConfig& config) {
  std::vector<Finding> findings;
  for (const FolderFile& wizard : config.wizardFiles) {
    for (const NumberedLine& body : SectionBody(wizard.text, "KOV_CycleWizard")) {
      const std::string line = Trim(body.text);
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string value = Trim(line.substr(equals + 1));
      // A value is reported when the library took it into its list. If its name is not listed, the
      // ";" changes no result here, and ListFindings deals with keys that do not count. Values
      // that begin with a quotation mark are passed over.
      if (value.empty() || value[0] == '"' || value.find(';') == std::string::npos ||
          !IsListed(config, ListedName(value))) {
        continue;
      }
      findings.push_back(CommentFinding("T208", PanelFile(wizard.shown), wizard.text, body.number,
                                        Trim(line.substr(0, equals)), value));
    }
  }
  const DataRootSource& source = config.dataRoot;
  // decidedBy is used as an index into dhFiles only after status OK, when a dh.ini has given the
  // root.
  if (source.status == TORVIX_STATUS_OK && source.root.find(';') != std::string::npos) {
    const FolderFile& dh = config.dhFiles[source.decidedBy];
    findings.push_back(
        CommentFinding("T208", PanelFile(dh.shown), dh.text, source.line, "kovhome", source.root));
  }
  return findings;
}

std::vector<Finding> Utf8Findings(const std::string& file, const std::string& text) {
  std::size_t i =
      text.compare(0, kByteOrderMarkLength, kByteOrderMark) == 0 ? kByteOrderMarkLength : 0;
  int line = 1;
  int firstLine = 0;
  int firstColumn = 0;
  std::size_t lineStart = i;
  std::string firstBytes;
  std::string outside;  // the first character the ANSI code page cannot express
  int outsideLine = 0;
  int lines = 0;
  int lastCounted = 0;
  for (; i < text.size(); ++i) {
    // Step: line ends as the library's line reader counts them.
    if (text[i] == '\r' || text[i] == '\n') {
      if (i + 1 < text.size() && text[i + 1] == (text[i] == '\r' ? '\n' : '\r')) ++i;
      ++line;
      lineStart = i + 1;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(text, i);
    if (length == 0) continue;
    if (firstLine == 0) {
      firstLine = line;
      firstColumn = static_cast<int>(i - lineStart) + 1;
      firstBytes = text.substr(i, length);
    }
    if (lastCounted != line) ++lines;
    lastCounted = line;
    // Step: the character's code, for the code page test.
    unsigned code = static_cast<unsigned char>(text[i]) & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    if (outside.empty() && !InAnsiCodePage(code)) {
      char name[12];
      std::snprintf(name, sizeof name, "U+%04X", code);
      outside = name;
      outsideLine = line;
    }
    i += length - 1;
  }
  if (firstLine == 0) return {};
  std::string text_ = "bytes " + HexBytes(firstBytes) + " (\"" + firstBytes +
                      "\" in UTF-8) stand for " + std::to_string(firstBytes.size()) +
                      " characters in the ANSI code page that the library reads";
  if (lines > 1) text_ += " (and " + std::to_string(lines - 1) + " more lines)";
  std::string fix = "save the file in the ANSI code page (Windows-1252), not as UTF-8";
  if (!outside.empty()) {
    fix = "replace " + outside + " in line " + std::to_string(outsideLine) +
          " (Windows-1252 cannot express it) and any other such character, then " + fix;
  }
  text_ += ": " + fix;
  Finding finding{"T207", file, firstLine, firstColumn, "", text_, {}};
  finding.fix = fix;
  return {finding};
}

namespace {

// A section name that loses its leading N (or block number) in the
// library's line analysis.
std::vector<Finding> LeadingNFindings(const PanelConfig& config, const CycleSection& cycle) {
  std::vector<Finding> findings;
  if (!cycle.name.empty() && cycle.lookupName != Upper(cycle.name)) {
    std::string where;
    int line = 0;
    int column = 0;
    for (const ListedFile& file : config.files) {
      for (std::size_t copy = 0; copy < file.texts.size() && line == 0; ++copy) {
        line = SectionLine(file.texts[copy], cycle.name);
        if (line != 0) {
          where = PanelFile(ShownPath(file.folders[copy], file.name));
          column = ColumnOf(file.texts[copy], line, "[");
        }
      }
      if (line != 0) break;
    }
    findings.push_back({"T301",
                        where,
                        line,
                        column,
                        cycle.name,
                        "section [" + cycle.name + "]: the library reads the name of a call " +
                            cycle.name + "(...) as " + cycle.lookupName +
                            " (a leading N, / or : and the digits after it are dropped) and "
                            "looks for [" +
                            cycle.lookupName + "]",
                        {}});
  }
  return findings;
}

// Name values with an end-of-line comment.
std::vector<Finding> NameCommentFindings(const CycleSection& cycle,
                                         const std::vector<DescriptionKey>& keys,
                                         const std::string& text) {
  std::vector<Finding> findings;
  for (const char* key : kNameKeys) {
    const std::string& value = KeyValue(keys, key);
    if (value.find(';') == std::string::npos) continue;
    Finding finding = CommentFinding("T302", PanelFile(cycle.sourceFile), text,
                                     KeyLine(text, cycle.lookupName, key), key, value);
    finding.line = DescriptionKeyLine(cycle, key);
    finding.cycle = cycle.name;
    finding.text += std::string(key == std::string("Mname") || key == std::string("Output")
                                    ? ": the block's header line carries it"
                                    : ": the mask-definition file's path carries it");
    findings.push_back(finding);
  }
  return findings;
}

// The marker the library takes belongs to another mask.
std::vector<Finding> OtherMarkerFindings(const CycleSection& cycle,
                                         const std::vector<DescriptionKey>& keys,
                                         const std::string& maskFile, const MaskScan& scan) {
  std::vector<Finding> findings;
  const std::string& mname = KeyValue(keys, "Mname");
  if (scan.markerOfOtherMask && !mname.empty()) {
    findings.push_back({"T401",
                        maskFile,
                        scan.markerLine,
                        MaskLineColumn(maskFile, scan.markerLine),
                        cycle.name,
                        "the first marker line that holds //M(" + mname + " is that of mask " +
                            scan.markerName + ": the library takes its DEF lines for Mname " +
                            mname + " of [" + cycle.name + "]; put the //M(" + mname +
                            " mask before it or choose a name that is no prefix of another",
                        {}});
  }
  return findings;
}

// The template's parameter count against Anzp.
std::vector<Finding> TemplateCountFindings(const CycleSection& cycle,
                                           const std::vector<DescriptionKey>& keys,
                                           const std::string& maskFile, const MaskScan& scan) {
  std::vector<Finding> findings;
  const std::string& anzp = KeyValue(keys, "Anzp");
  const int expected = std::atoi(anzp.c_str());
  const int pieces = static_cast<int>(scan.stringPieces.size());
  if (scan.templateLine != 0 && !anzp.empty() && pieces != expected) {
    const std::string lost =
        pieces < expected ? "; a call with " + std::to_string(expected) + " values loses values " +
                                std::to_string(pieces + 1) + " to " + std::to_string(expected)
                          : "";
    findings.push_back(
        {"T402",
         maskFile,
         scan.templateLine,
         MaskLineColumn(maskFile, scan.templateLine),
         cycle.name,
         "the template line " + scan.templateText + " has " + std::to_string(pieces) +
             " parameters, but Anzp = " + std::to_string(expected) + " in " + cycle.sourceFile +
             " for [" + cycle.name + "]: the block's call line gets " + std::to_string(pieces) +
             " values, but its placeholder line is made for " + std::to_string(expected) + lost,
         {}});
  }
  return findings;
}

}  // namespace

std::vector<Finding> CycleFindings(const PanelConfig& config, const CycleSection& cycle,
                                   const std::vector<DescriptionKey>& keys,
                                   const std::string& maskFile, const MaskScan& scan) {
  std::vector<Finding> findings = LeadingNFindings(config, cycle);
  const std::string* text = SourceText(config, cycle);
  if (text == nullptr) return findings;
  const auto add = [&findings](std::vector<Finding> more) {
    for (Finding& finding : more) findings.push_back(std::move(finding));
  };
  add(DescriptionKeyFindings(config, cycle, keys));
  add(NameCommentFindings(cycle, keys, *text));
  add(OtherMarkerFindings(cycle, keys, maskFile, scan));
  add(TemplateCountFindings(cycle, keys, maskFile, scan));
  return findings;
}

std::vector<Finding> DuplicateSectionFindings(const PanelConfig& config) {
  // Where a section name stood first: listed file, copy and line.
  struct Place {
    // The first place is kept as indexes into config.files and its texts, which is enough to
    // rebuild the shown path and to tell another copy from another file.
    std::size_t file;
    std::size_t copy;
    int line;
  };
  std::vector<Finding> findings;
  std::map<std::string, Place> first;
  // Files are visited in list order and copies in the order of their folders, the order in which
  // the library looks a section up. The first place recorded is thus the one it takes.
  for (std::size_t index = 0; index < config.files.size(); ++index) {
    const ListedFile& file = config.files[index];
    for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
      const std::string shown = ShownPath(file.folders[copy], file.name);
      for (const SectionHeader& header : SectionHeaders(file.texts[copy])) {
        if (header.name.empty()) continue;
        // insert leaves an existing entry unchanged, so later sections are compared with the first
        // one. A name that stands in three different files gives two findings, both naming the
        // first file.
        const auto [found, inserted] = first.insert({header.name, {index, copy, header.line}});
        // Step: a copy of the same file in another folder is the search
        // order at work; only another file, or the same copy, is meant.
        const Place& taken = found->second;
        // A section in both the user and the oem copy of a.ini is passed over. The same name in
        // a.ini and b.ini, or twice in the first copy that has it, is reported.
        if (inserted || (taken.file == index && taken.copy != copy)) continue;
        const ListedFile& takenFile = config.files[taken.file];
        const std::string takenShown = ShownPath(takenFile.folders[taken.copy], takenFile.name);
        findings.push_back(
            {"T303",
             PanelFile(shown),
             header.line,
             ColumnOf(file.texts[copy], header.line, "["),
             header.name,
             "section [" + header.name + "] stands " +
                 (taken.file == index ? "twice in " + shown : "in " + takenShown + " as well") +
                 ": the library takes the one in " + takenShown + " line " +
                 std::to_string(taken.line) + " and never reads this one",
             {}});
      }
    }
  }
  return findings;
}

}  // namespace torvix::tool
