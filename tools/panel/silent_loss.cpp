// What the library reads past without a word, graded by its effect on the
// blocks.
#include "panel/silent_loss.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "config/cycle_description.h"
#include "config/description_fields.h"
#include "config/ini_reader.h"
#include "platform/platform.h"
#include "support/file_text.h"

namespace torvix::tool {
namespace {

// Longest line the library's INI value reader looks at, and the longest
// value it stores.
constexpr std::size_t kIniLineLimit = kIniValueLineCapacity - 1;
constexpr std::size_t kValueLimit = kDescriptionValueCapacity - 1;
// Longest Mname, Dir, Dname or Output the description record holds.
constexpr std::size_t kNameLimit = kMnameCapacity - 1;
// How many bytes at the start of a file the UTF-16 test looks at.
constexpr std::size_t kUtf16Probe = 512;
// How many section names a message lists before "and N more".
constexpr std::size_t kNamesShown = 6;

// The eight keys of a cycle description, and which of them a description
// needs.
struct KnownKey {
  const char* name;
  bool required;
};
const KnownKey kKnownKeys[] = {{"String", false}, {"Mname", true},    {"Dir", true},
                               {"Dname", true},   {"Output", true},   {"Version", false},
                               {"Anzp", true},    {"Code_typ", false}};

// The section names of text's headers, upper case, in order.
std::vector<std::string> HeaderNames(const std::string& text) {
  std::vector<std::string> names;
  for (const SectionHeader& header : SectionHeaders(text)) {
    if (!header.name.empty()) names.push_back(header.name);
  }
  return names;
}

// "[A], [B], [C]", at most kNamesShown of them, then "and N more".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
    list += (i == 0 ? "[" : ", [") + names[i] + "]";
  }
  if (names.size() > kNamesShown) {
    list += " and " + std::to_string(names.size() - kNamesShown) + " more";
  }
  return list;
}

// The byte as "XX".
std::string HexByte(unsigned char byte) {
  char pair[4];
  std::snprintf(pair, sizeof pair, "%02X", byte);
  return pair;
}

// The 1-based line and column of offset in text, lines counted as the
// library's line reader ends them (CR LF, LF CR, CR or LF).
std::pair<int, int> LineAndColumn(const std::string& text, std::size_t offset) {
  int line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    if (i + 1 < offset && text[i + 1] == (text[i] == '\r' ? '\n' : '\r')) ++i;
    ++line;
    start = i + 1;
  }
  return {line, static_cast<int>(offset - start) + 1};
}

// The upper-case names of every section header in every copy of a listed
// description file: a section named there is not lost.
std::set<std::string> ListedSectionNames(const PanelConfig& config) {
  std::set<std::string> names;
  for (const ListedFile& file : config.files) {
    for (const std::string& text : file.texts) {
      for (const std::string& name : HeaderNames(text)) names.insert(name);
    }
  }
  return names;
}

// The byte order of a text saved as UTF-16: 'L' little-endian, 'B'
// big-endian, 0 for none.  A byte-order mark decides; without one, text
// whose every other byte is mostly zero (and the others are not) is taken
// as UTF-16 of Latin text.
char Utf16Order(const std::string& bytes) {
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return 'L';
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return 'B';
  const std::size_t probe = std::min(bytes.size(), kUtf16Probe) & ~std::size_t{1};
  if (probe < 4) return 0;
  std::size_t even = 0;
  std::size_t odd = 0;
  for (std::size_t i = 0; i < probe; ++i) {
    if (bytes[i] == '\0') ++(i % 2 == 0 ? even : odd);
  }
  const std::size_t pairs = probe / 2;
  if (odd * 2 > pairs && even * 10 < pairs) return 'L';
  if (even * 2 > pairs && odd * 10 < pairs) return 'B';
  return 0;
}

// The UTF-16 units of bytes in the given order, a byte-order mark left out.
std::vector<TorvixWideChar> Utf16Units(const std::string& bytes, char order) {
  std::vector<TorvixWideChar> units;
  std::size_t i = bytes.compare(0, 2, order == 'L' ? "\xFF\xFE" : "\xFE\xFF") == 0 ? 2 : 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const unsigned char first = static_cast<unsigned char>(bytes[i]);
    const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(
        static_cast<TorvixWideChar>(order == 'L' ? first | (second << 8) : (first << 8) | second));
  }
  return units;
}

// The unit in the ANSI code page through the library's own conversion, and
// whether it comes back unchanged (false: the code page cannot express it).
bool UnitToAnsi(TorvixWideChar unit, char* byte) {
  const TorvixWideChar wide[2] = {unit, 0};
  char ansi[4] = {};
  if (platform::WideToAnsi(wide, ansi, static_cast<int>(sizeof ansi)) != 2) return false;
  TorvixWideChar back[2] = {};
  platform::AnsiToWide(ansi, back, 2);
  *byte = ansi[0];
  return back[0] == unit;
}

// A UTF-16 unit as "U+XXXX" for a message.
std::string CharacterName(TorvixWideChar unit) {
  char code[12];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unit));
  return code;
}

// A finding with the fields check's reports show.
Finding MakeFinding(const char* rule, const std::string& file, int line, int column,
                    const std::string& cycle, const std::string& text, const std::string& fix) {
  Finding finding{rule, file, line, column, cycle, text, {}};
  finding.fix = fix;
  return finding;
}

// The value the library would give the key line had it no line and value
// limits: trimmed, leading quotes skipped, cut at the next quote.
std::string UncutValue(const std::string& line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return "";
  return ListedName(line.substr(equals + 1));
}

// The known key that key (upper case) is a near miss of: a few edits away,
// or equal once bytes other than letters, digits and "_" are left out;
// null when none is.
const KnownKey* NearKey(const std::string& key) {
  std::string bare;
  for (char c : key) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') bare.push_back(c);
  }
  const KnownKey* nearest = nullptr;
  int best = 3;
  for (const KnownKey& known : kKnownKeys) {
    const std::string name = Upper(known.name);
    const int allowed = name.size() <= 4 ? 1 : 2;
    const int distance = bare == name ? 0 : EditDistance(key, name);
    if (distance <= allowed && distance < best) {
      nearest = &known;
      best = distance;
    }
  }
  return nearest;
}

// The names that a [KOV_CycleWizard]-like section of text (header at
// index header of headers) would list, read loosely: the value of every
// line whose key holds INI in any case.
std::vector<std::string> LooseListNames(const std::string& text, const std::string& section) {
  std::vector<std::string> names;
  for (const NumberedLine& body : SectionBody(text, section)) {
    const std::string line = Trim(body.text);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (Upper(line.substr(0, equals)).find("INI") == std::string::npos) continue;
    const std::string name = ListedName(line.substr(equals + 1));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

bool InAnsiCodePage(unsigned code) {
  char byte = 0;
  return code <= 0xFFFF && UnitToAnsi(static_cast<TorvixWideChar>(code), &byte);
}

int EditDistance(const std::string& a, const std::string& b) {
  const std::string x = Upper(a);
  const std::string y = Upper(b);
  // Step: the optimal string alignment distance over three rows.
  std::vector<int> before(y.size() + 1);
  std::vector<int> previous(y.size() + 1);
  std::vector<int> current(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    before.swap(previous);
    previous.swap(current);
  }
  return previous[y.size()];
}

std::vector<RawFile> ReadRawPanelFiles(const PanelConfig& config) {
  std::vector<RawFile> files;
  auto add = [&files](const std::string& path, const std::string& shown) {
    RawFile raw{PanelFile(shown), ""};
    if (ReadFileText(PortablePath(path), &raw.bytes)) files.push_back(raw);
  };
  for (const FolderFile& file : config.wizardFiles)
    add(SearchPath(file.position, "wizard.ini"), file.shown);
  for (const FolderFile& file : config.dhFiles)
    add(SearchPath(file.position, "dh.ini"), file.shown);
  for (const ListedFile& file : config.files) {
    for (int position : file.folders)
      add(SearchPath(position, file.name), ShownPath(position, file.name));
  }
  return files;
}

std::vector<Finding> HiddenTextFindings(const RawFile& raw) {
  const std::string& bytes = raw.bytes;
  const std::size_t zero = bytes.find('\0');
  if (zero == std::string::npos) return {};
  // Step 1: a file saved as UTF-16: its text for the library ends after a
  // byte or two, so nothing of it is read.
  const char order = Utf16Order(bytes);
  if (order != 0) {
    std::string text;
    std::string outside;
    int outsideLine = 1;
    for (TorvixWideChar unit : Utf16Units(bytes, order)) {
      char byte = '?';
      if (!UnitToAnsi(unit, &byte) && outside.empty()) {
        outside = CharacterName(unit);
        outsideLine = LineAndColumn(text, text.size()).first;
      }
      text.push_back(byte);
    }
    const std::vector<std::string> sections = HeaderNames(text);
    std::string fix = "save it in the ANSI code page (Windows-1252) instead of UTF-16";
    if (!outside.empty()) {
      fix = "replace " + outside + " in line " + std::to_string(outsideLine) +
            " (Windows-1252 cannot express it) and any other such character, then " + fix;
    }
    return {MakeFinding(
        "T209", raw.file, 1, 1, "",
        std::string("is saved as UTF-16") + (order == 'L' ? "" : " (big-endian)") +
            ": the library reads its bytes as ANSI text, which ends at the first zero byte, so "
            "it reads nothing of this file" +
            (sections.empty() ? "" : " and its sections " + NameList(sections) + " are lost") +
            "; " + fix,
        fix)};
  }
  // Step 2: a zero byte with lines after it: the library's text of the
  // file ends there.
  std::string rest = bytes.substr(zero + 1);
  rest.erase(std::remove(rest.begin(), rest.end(), '\0'), rest.end());
  if (Trim(rest).empty()) return {};
  const auto [line, column] = LineAndColumn(bytes, zero);
  const std::vector<std::string> sections = HeaderNames(rest);
  const std::size_t zeros = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
  const std::string fix = zeros > 1
                              ? "remove the zero bytes (" + std::to_string(zeros) + " in the file)"
                              : std::string("remove the zero byte");
  return {MakeFinding(
      "T210", raw.file, line, column, "",
      "a zero byte ends the text that the library reads of this file: the " +
          std::to_string(SplitLines(rest, rest.size()).size()) + " lines after it are lost" +
          (sections.empty() ? "" : ", with the sections " + NameList(sections)) + "; " + fix,
      fix)};
}

std::vector<Finding> StrayLineFindings(const PanelConfig& config,
                                       const std::set<std::string>& utf16) {
  std::vector<Finding> findings;
  const std::set<std::string> sections = ListedSectionNames(config);
  for (const ListedFile& file : config.files) {
    for (std::size_t copy = 0; copy < file.texts.size(); ++copy) {
      const std::string& text = file.texts[copy];
      const std::string shown = PanelFile(ShownPath(file.folders[copy], file.name));
      if (utf16.count(shown) != 0) continue;
      std::string section;
      for (LineCursor cursor(text, kIniLineLimit); cursor.Next();) {
        const NumberedLine& raw = cursor.line();
        const std::string line = Trim(raw.text);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
          section = Trim(Upper(line.substr(1, line.find(']') - 1)));
          continue;
        }
        const std::size_t equals = line.find('=');
        const std::size_t open = line.find('[');
        const std::size_t close = line.rfind(']');
        const bool headerLike = equals == std::string::npos && close != std::string::npos &&
                                (close + 1 == line.size() || open != std::string::npos);
        // Step 1: a line meant as a section header.
        if (headerLike) {
          std::size_t from = open == std::string::npos || open > close ? 0 : open + 1;
          if (from == 0) {
            while (from < close && !std::isalnum(static_cast<unsigned char>(line[from]))) ++from;
          }
          const std::string name = Trim(line.substr(from, close - from));
          if (name.empty()) continue;
          std::string why;
          if (open != std::string::npos && open < close) {
            std::string before;
            for (std::size_t i = 0; i < open; ++i)
              before += (before.empty() ? "" : " ") + HexByte(static_cast<unsigned char>(line[i]));
            why = "the bytes " + before + " before its \"[\" make it no section header";
          } else {
            why = "it does not begin with \"[\", so it is no section header";
          }
          const bool lost = sections.count(Upper(name)) == 0;
          Finding finding = MakeFinding(
              "T304", shown, raw.number, ColumnIn(raw.text, ""), lost ? Upper(name) : "",
              "the line " + line + " names a section, but " + why + ": the library reads it " +
                  (section.empty() ? "as a stray line before the first section"
                                   : "as a line of [" + section + "]") +
                  (lost ? ", and the cycle " + Upper(name) +
                              " is lost: no listed file has a "
                              "section [" +
                              Upper(name) + "]"
                        : "") +
                  "; write [" + name + "] at the start of the line",
              "write [" + name + "] at the start of the line");
          if (lost) finding.graded = Severity::kError;
          findings.push_back(finding);
          continue;
        }
        // Step 2: a key line before the first section, and a line without
        // "=" (a line that is only a key name the library takes as that
        // key without a value: the description's failure points at it).
        bool isKeyName = false;
        for (const KnownKey& known : kKnownKeys)
          isKeyName = isKeyName || EqualNoCase(line, known.name);
        if (isKeyName) continue;
        if (section.empty()) {
          findings.push_back(MakeFinding(
              "T304", shown, raw.number, ColumnIn(raw.text, ""), "",
              "the line stands before the first section header: the library reads keys only "
              "inside a section and ignores it; move it into the section it belongs to",
              "move it into the section it belongs to"));
        } else if (equals == std::string::npos) {
          const std::string word = line.substr(0, line.find_first_of(" \t:"));
          const KnownKey* near = NearKey(Upper(word));
          const std::string hint =
              near == nullptr ? "" : std::string(" (did you mean ") + near->name + "=...?)";
          findings.push_back(MakeFinding(
              "T304", shown, raw.number, ColumnIn(raw.text, ""), "",
              "the line holds no \"=\": the library reads it as a key without a value and "
              "ignores it" +
                  hint + "; write KEY=VALUE, or make it a comment with \";\"",
              near == nullptr ? "write KEY=VALUE, or make it a comment with \";\""
                              : std::string("write ") + near->name + "=VALUE"));
        }
      }
    }
  }
  return findings;
}

std::vector<Finding> DescriptionKeyFindings(const PanelConfig& config, const CycleSection& cycle,
                                            const std::vector<DescriptionKey>& keys) {
  std::vector<Finding> findings;
  const std::string* text = SourceText(config, cycle);
  if (text == nullptr) return findings;
  const std::string shown = PanelFile(cycle.sourceFile);
  const std::vector<NumberedLine> lines = SplitLines(*text, kIniLineLimit);
  const std::vector<NumberedLine> whole = SplitLines(*text, text->size());
  for (std::size_t i = 1; i < lines.size() && i < whole.size(); ++i) {
    const std::string line = Trim(lines[i].text);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') break;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const int number = cycle.sectionLine + lines[i].number - 1;
    const std::string written = Trim(line.substr(0, equals));
    const std::string key = Upper(written);
    const int column = ColumnIn(whole[i].text, written);
    const KnownKey* known = nullptr;
    for (const KnownKey& each : kKnownKeys) {
      if (Upper(each.name) == key) known = &each;
    }
    // Step 1: the deciding line of a known key: a value the library cuts.
    if (known != nullptr) {
      const DescriptionKey* read = nullptr;
      for (const DescriptionKey& each : keys) {
        if (each.name == known->name) read = &each;
      }
      if (read == nullptr) continue;
      // A later line of a key that another line decides: never read.
      if (read->line != 0 && read->line != number) {
        const std::string value = UncutValue(line);
        if (value == read->value) continue;
        findings.push_back(
            MakeFinding("T307", shown, number, column, cycle.name,
                        std::string(known->name) + " stands in line " + std::to_string(read->line) +
                            " already: the library reads only the first " + known->name +
                            " line of a section (" + known->name + " = " + read->value +
                            "), so this one (" + value + ") is never read; remove one of them",
                        "remove one of the two " + std::string(known->name) + " lines"));
        continue;
      }
      if (!read->found) continue;
      // A number the library reads as 0: it has no leading digits.
      const bool number_ = std::string(known->name) == "Version" ||
                           std::string(known->name) == "Code_typ" ||
                           std::string(known->name) == "Anzp";
      if (number_) {
        std::size_t at = read->value.find_first_not_of(" \t");
        if (at != std::string::npos && (read->value[at] == '+' || read->value[at] == '-')) ++at;
        if (at == std::string::npos || at >= read->value.size() ||
            !std::isdigit(static_cast<unsigned char>(read->value[at]))) {
          findings.push_back(MakeFinding(
              "T308", shown, number, column, cycle.name,
              std::string(known->name) + " = " + read->value +
                  " is no number: the library reads it as 0; write the number in digits",
              "write the number in digits"));
        }
        continue;
      }
      if (read->line != number) continue;
      const std::string meant = UncutValue(Trim(whole[i].text));
      if (meant.size() <= read->value.size() ||
          meant.compare(0, read->value.size(), read->value) != 0)
        continue;
      const bool lineCut = Trim(whole[i].text).size() > kIniLineLimit;
      const std::string limit =
          lineCut ? "its line is longer than the " + std::to_string(kIniLineLimit) +
                        " characters the library reads of a line"
                  : "the library stores at most " + std::to_string(kValueLimit) + " characters";
      const bool isString = std::string(known->name) == "String";
      if (!isString && read->value.size() > kNameLimit) continue;  // the conversion fails on it
      Finding finding = MakeFinding(
          "T306", shown, number, column, cycle.name,
          std::string(known->name) + " is " + std::to_string(meant.size()) +
              " characters long, but " + limit + ": it takes the first " +
              std::to_string(read->value.size()) + " and drops \"" +
              meant.substr(read->value.size()) + "\"" +
              (isString ? ", so the block's text line is cut"
                        : ", so the block is made with a cut name") +
              "; shorten the value to " + std::to_string(read->value.size()) + " characters",
          "shorten the value to " + std::to_string(read->value.size()) + " characters");
      if (!isString) finding.graded = Severity::kError;
      findings.push_back(finding);
      continue;
    }
    // Step 2: a key the library does not read; a near miss of a known one.
    const KnownKey* near = NearKey(key);
    if (near == nullptr) {
      findings.push_back(MakeFinding(
          "T305", shown, number, column, cycle.name,
          written + " is no key of a cycle description (String, Mname, Dir, Dname, Output, "
                    "Version, Anzp, Code_typ): the library ignores it; remove it or make it a "
                    "comment with \";\"",
          "remove it or make it a comment with \";\""));
      continue;
    }
    const DescriptionKey* meant = nullptr;
    for (const DescriptionKey& each : keys) {
      if (each.name == near->name) meant = &each;
    }
    const bool decided = meant != nullptr && meant->line != 0;
    // A required key that only this line writes fails the conversion: its
    // fix points at this line.
    if (!decided && near->required) continue;
    std::string effect;
    if (decided) {
      effect = std::string(near->name) + " is taken from line " + std::to_string(meant->line) +
               " and this line is ignored";
    } else if (std::string(near->name) == "String") {
      effect = "the block gets no text line";
    } else if (std::string(near->name) == "Version") {
      effect = "the library takes Version 0, so the block is made from OUTPUT(" +
               KeyValue(keys, "Output") + ") and the DEF variables of version 0";
    } else {
      effect = "the library takes Code_typ 0, so the entry value is 4";
    }
    const std::string fix = std::string("write ") + near->name + " for " + written;
    findings.push_back(MakeFinding("T305", shown, number, column, cycle.name,
                                   written + " is no key the library reads (did you mean " +
                                       near->name + "?): " + effect + "; " + fix,
                                   fix));
  }
  return findings;
}

std::string LostCyclesOfFile(const PanelConfig& config, const std::string& name) {
  for (const ListedFile& file : config.files) {
    if (EqualNoCase(file.name, name)) return "";
  }
  std::vector<std::string> sections;
  std::set<std::string> seen;
  const std::set<std::string> listed = ListedSectionNames(config);
  for (int position = 0; position < kFolderCount; ++position) {
    std::string text;
    if (!ReadLibraryText(SearchPath(position, name), &text)) continue;
    for (const std::string& section : HeaderNames(text)) {
      if (listed.count(section) == 0 && seen.insert(section).second) sections.push_back(section);
    }
  }
  return sections.empty() ? "" : NameList(sections);
}

std::vector<Finding> ListSectionFindings(const PanelConfig& config) {
  std::vector<Finding> findings;
  const std::string wanted = "KOV_CYCLEWIZARD";
  for (const FolderFile& wizard : config.wizardFiles) {
    const std::vector<SectionHeader> headers = SectionHeaders(wizard.text);
    const SectionHeader* list = nullptr;
    const SectionHeader* near = nullptr;
    for (const SectionHeader& header : headers) {
      if (header.name == wanted && list == nullptr) list = &header;
      if (header.name != wanted && near == nullptr && EditDistance(header.name, wanted) <= 3)
        near = &header;
    }
    const std::string shown = PanelFile(wizard.shown);
    if (list != nullptr) {
      if (!SectionBody(wizard.text, wanted).empty()) continue;
      findings.push_back(MakeFinding(
          "T211", shown, list->line, ColumnOf(wizard.text, list->line, "["), "",
          "[KOV_CycleWizard] has no line: this wizard.ini lists no description file; add "
          "INI_1=FILE",
          "add INI_1=FILE"));
      continue;
    }
    if (near == nullptr) {
      findings.push_back(MakeFinding("T211", shown, 0, 0, "",
                                     "has no section [KOV_CycleWizard]: this wizard.ini lists no "
                                     "description file; add [KOV_CycleWizard] with INI_1=FILE",
                                     "add [KOV_CycleWizard] with INI_1=FILE"));
      continue;
    }
    std::string lost;
    for (const std::string& name : LooseListNames(wizard.text, near->name)) {
      const std::string cycles = LostCyclesOfFile(config, name);
      if (!cycles.empty()) lost += (lost.empty() ? "" : "; ") + name + " with " + cycles;
    }
    const std::string written = Trim(
        SplitLines(wizard.text, wizard.text.size())[static_cast<std::size_t>(near->line) - 1].text);
    Finding finding = MakeFinding(
        "T211", shown, near->line, ColumnOf(wizard.text, near->line, "["), "",
        "the section " + written +
            " is not [KOV_CycleWizard], so the library finds no list in this wizard.ini" +
            (lost.empty() ? "" : ", and the files it was meant to list are lost: " + lost) +
            "; write [KOV_CycleWizard]",
        "write [KOV_CycleWizard]");
    if (!lost.empty()) finding.graded = Severity::kError;
    findings.push_back(finding);
  }
  return findings;
}

}  // namespace torvix::tool
