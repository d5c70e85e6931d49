// What to fix for a failed conversion of a cycle: one small rule per
// status, each naming the file and line to change.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "blockgen/block_assembly.h"
#include "blockgen/call_work.h"
#include "config/cycle_description.h"
#include "config/ini_reader.h"
#include "interface/line_analysis.h"
#include "panel/panel_model.h"
#include "panel/silent_loss.h"
#include "support/status_text.h"

namespace torvix::tool {
namespace {

// Longest mask-file line the library's walk reads.
constexpr std::size_t kMaskLineLimit = kMaskLineCapacity - 1;

// The keys a description must hold, in the order the library reads them.
const char* const kRequiredKeys[] = {"Mname", "Dir", "Dname", "Output", "Anzp"};

// What a fix rule is given about the failed conversion.
struct FixContext {
  const PanelModel& model;
  const CycleModel& cycle;
  bool withValues;                            // the call with values failed
  const std::vector<std::string>& diagnosis;  // the library's trace lines about it
};

// A fix rule: the fix, or one without text when the status's general fix
// applies.
using FixRule = Fix (*)(const FixContext&);

// True when text holds a lower-case letter.
bool HasLowerCase(const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// "FILE line N" of the cycle's section.
std::string SectionPlace(const CycleModel& cycle) {
  return cycle.section.sourceFile + " line " + std::to_string(cycle.section.sectionLine);
}

// The fix text at the line of key in the cycle's description (at the
// section line when the key has none).
Fix AtKey(const CycleModel& cycle, const std::string& key, const std::string& text) {
  const int line = cycle.Key(key).line;
  return {text, PanelFile(cycle.section.sourceFile), line == 0 ? cycle.section.sectionLine : line,
          1};
}

// The fix text at a line of the cycle's mask-definition file.
Fix AtMaskLine(const CycleModel& cycle, int line, const std::string& text) {
  return {text, cycle.mask.path, line, line == 0 ? 0 : ColumnOf(cycle.mask.text(), line, "")};
}

// The OUTPUT header the description asks for, e.g. "OUTPUT(TAP,2)".
std::string HeaderFor(const CycleModel& cycle) {
  const std::string& version = cycle.Value("Version");
  return "OUTPUT(" + cycle.Value("Output") +
         (version.empty() || std::atoi(version.c_str()) == 0 ? "" : "," + version) + ")";
}

// The first line of the mask file at or after from that writes a tab right
// after DEF, which makes it no DEF line; 0 when there is none.
int DefTabLine(const CycleModel& cycle, int from) {
  for (const NumberedLine& line : SplitLines(cycle.mask.text(), cycle.mask.text().size())) {
    if (line.number >= from && Upper(line.text).find("DEF\t") != std::string::npos) {
      return line.number;
    }
  }
  return 0;
}

// True when the line at which the library's walk ended the DEF lines
// writes a tab after DEF: a DEF line was meant there.
bool EndLineMeantAsDef(const CycleModel& cycle) {
  const int end = cycle.mask.scan.endLine;
  if (end <= 0 || cycle.mask.file == nullptr) return false;
  const std::vector<NumberedLine>& lines = cycle.mask.file->lines;
  if (static_cast<std::size_t>(end) > lines.size()) return false;
  return Upper(lines[static_cast<std::size_t>(end) - 1].text).find("DEF\t") != std::string::npos;
}

// The fix of a tab after DEF in line.
Fix DefTabFix(const CycleModel& cycle, int line) {
  return AtMaskLine(cycle, line,
                    "line " + std::to_string(line) + " of " + cycle.mask.path +
                        " writes a tab after DEF: the library takes a line as a DEF line only "
                        "with a blank after DEF, so the DEF lines end before it; write DEF "
                        "followed by a blank");
}

// The fix for a mixed-case name value (Mname or Output) that makes both
// conversions succeed: the value in upper case, and its line in the mask
// file written exactly so.
Fix UpperCaseFix(const CycleModel& cycle, const std::string& key, const std::string& fileText,
                 int fileLine) {
  const std::string& value = cycle.Value(key);
  return AtKey(cycle, key,
               key + " = " + value + " of [" + cycle.name() + "] in " + cycle.KeyPlace(key) +
                   " is not upper case: a call with values upper-cases the mask file's lines "
                   "and never finds it, a call without values compares them as written; write " +
                   key + " = " + Upper(value) + " and " +
                   (fileLine != 0 ? "line " + std::to_string(fileLine) + " of " + cycle.mask.path
                                  : "its line in " + cycle.mask.path) +
                   " as " + fileText + " exactly, so that both conversions find it");
}

// The fix for a line of the mask file that writes what (the marker or the
// header) in another case than the description: written as text.
Fix OtherCaseFix(const CycleModel& cycle, int line, const std::string& what,
                 const std::string& text) {
  return AtMaskLine(cycle, line,
                    "line " + std::to_string(line) + " of " + cycle.mask.path + " writes the " +
                        what +
                        " in another case: a call without values (and reference generation) "
                        "compares it as written; write " +
                        text + " exactly");
}

// A line of the cycle's section that was meant to write key but does not
// count: a misspelt key ("Mnam=", "Versoin="), or the key without "="
// ("Output CENTRE").  Its file line, 0 when there is none or the key has a
// line of its own.
struct MeantKeyLine {
  int line = 0;
  std::string written;  // the line, trimmed
  bool noEquals = false;
};
MeantKeyLine FindMeantKeyLine(const CycleModel& cycle, const std::string& key) {
  MeantKeyLine meant;
  if (cycle.Key(key).line != 0 || cycle.section.sourceIndex < 0) return meant;
  const std::vector<NumberedLine> lines =
      SplitLines(cycle.section.sectionText, kIniValueLineCapacity - 1);
  const std::size_t allowed = key.size() <= 4 ? 1 : 2;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i].text);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') break;
    const std::size_t equals = line.find('=');
    const std::string written =
        Trim(equals == std::string::npos ? line.substr(0, line.find_first_of(" \t:"))
                                         : line.substr(0, equals));
    if (EqualNoCase(written, key) && equals != std::string::npos) continue;
    bool known = false;
    for (const char* other : kDescriptionKeys) known = known || EqualNoCase(written, other);
    if (known && !EqualNoCase(written, key)) continue;
    if (static_cast<std::size_t>(EditDistance(written, key)) > allowed) continue;
    meant.line = cycle.section.sectionLine + lines[i].number - 1;
    meant.written = line;
    meant.noEquals = equals == std::string::npos;
    return meant;
  }
  return meant;
}

// The fix at a meant key line: what the library reads there, and the line
// that counts.
Fix MeantKeyFix(const CycleModel& cycle, const std::string& key, const MeantKeyLine& meant) {
  const std::string head = "line " + std::to_string(meant.line) + " of " +
                           cycle.section.sourceFile + " (" + meant.written + ") ";
  std::string text;
  if (meant.noEquals) {
    std::string value =
        Trim(meant.written.substr(meant.written.find_first_of(" \t:") == std::string::npos
                                      ? meant.written.size()
                                      : meant.written.find_first_of(" \t:") + 1));
    text = head + "has no \"=\", so the library reads no " + key + " for [" + cycle.name() +
           "]; write " + key + "=" + value;
  } else {
    text = head + "writes no key the library reads, so [" + cycle.name() + "] has no " + key +
           "; write " + key + " for " + Trim(meant.written.substr(0, meant.written.find('=')));
  }
  return {text, PanelFile(cycle.section.sourceFile), meant.line, 1};
}

// 2001 and -1: the cycle is looked up under another name, or no listed
// file has its section (a cycle found in no listed file ends with the
// status of the last file's lookup: -1 when that file is in no folder).
Fix FixNotFound(const FixContext& context) {
  const CycleSection& section = context.cycle.section;
  if (section.lookupName != Upper(section.name)) {
    // The section the cycle's name comes from, where T301 points too.
    Fix fix{"the library looks this cycle up as [" + section.lookupName +
                "]; rename the section so that it does not begin with N, / or :",
            "", 0, 0};
    for (const ListedFile& file : context.model.config.files) {
      for (std::size_t copy = 0; copy < file.texts.size() && fix.line == 0; ++copy) {
        fix.line = SectionLine(file.texts[copy], section.name);
        if (fix.line != 0) {
          fix.file = PanelFile(ShownPath(file.folders[copy], file.name));
          fix.column = ColumnOf(file.texts[copy], fix.line, "[");
        }
      }
      if (fix.line != 0) break;
    }
    return fix;
  }
  if (section.sourceIndex < 0) {
    return {"no description file that wizard.ini lists has a section [" + section.lookupName + "]",
            "", 0, 0};
  }
  return {};
}

// 2002: a required key is missing, or a value is too long.
Fix FixDescriptionFaulty(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  for (const char* key : kRequiredKeys) {
    if (cycle.Key(key).found) continue;
    // Step: a line meant for the key; the first key line that decides
    // without a value; else the key is missing.
    const MeantKeyLine meant = FindMeantKeyLine(cycle, key);
    if (meant.line != 0) return MeantKeyFix(cycle, key, meant);
    const int line = cycle.Key(key).line;
    if (line != 0) {
      return AtKey(cycle, key,
                   "line " + std::to_string(line) + " of " + cycle.section.sourceFile + " gives " +
                       key + " no usable value, and the first " + key +
                       " line of a section decides (a later one is never read); give line " +
                       std::to_string(line) + " the value, or remove it");
    }
    return AtKey(
        cycle, key,
        std::string("add the key ") + key + " to [" + cycle.name() + "] in " + SectionPlace(cycle));
  }
  return AtKey(cycle, "",
               "shorten the values of [" + cycle.name() + "] in " + SectionPlace(cycle) +
                   " to at most " + std::to_string(kMnameCapacity - 1) + " characters");
}

// The bytes of value that are no printable ASCII (a no-break space, a
// control character) as "A0 at 6", for a name the library keeps them in;
// "" when there are none.
std::string InvisibleBytes(const std::string& value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c >= 0x7F) {
      char text[32];
      std::snprintf(text, sizeof text, "%02X at character %u", c, static_cast<unsigned>(i + 1));
      return text;
    }
  }
  return "";
}

// The first line of the mask file (after line from) that writes opener
// (e.g. "//M(" or "OUTPUT(") followed by a name a few edits away from
// wanted but not equal to it; 0 when there is none.  *written gets that
// name.
int NearNameLine(const CycleModel& cycle, const std::string& opener, const std::string& wanted,
                 int from, std::string* written) {
  if (wanted.empty()) return 0;
  const int allowed = wanted.size() <= 4 ? 1 : 2;
  for (const NumberedLine& line : SplitLines(cycle.mask.text(), kMaskLineLimit)) {
    if (line.number <= from) continue;
    const std::string upper = Upper(line.text);
    const std::size_t at = upper.find(Upper(opener));
    if (at == std::string::npos) continue;
    const std::size_t start = at + opener.size();
    const std::size_t end = line.text.find_first_of("/,)( \t", start);
    const std::string name =
        Trim(line.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (name.empty() || Upper(name) == Upper(wanted)) continue;
    if (EditDistance(name, wanted) > allowed) continue;
    *written = name;
    return line.number;
  }
  return 0;
}

// 800: the mask file has no text, Mname is not upper case, the marker is
// written in another case, a tab follows DEF, or there is no marker.
Fix FixMaskNotFound(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const MaskModel& mask = cycle.mask;
  const std::string& mname = cycle.Value("Mname");
  if (!mask.readable) {
    const std::string missingRoot = MissingDataRootText(context.model.config);
    if (!missingRoot.empty()) return AtKey(cycle, "Dir", missingRoot);
    return AtKey(cycle, "Dir",
                 "the mask-definition file " + mask.path + " " + mask.reason + " (data root " +
                     EffectiveDataRoot(context.model.config.dataRoot.root) +
                     "): check Dir and Dname of [" + cycle.name() + "] in " + SectionPlace(cycle));
  }
  if (HasLowerCase(mname)) {
    const int line = std::max(mask.scan.markerLine, mask.ValueScan().otherCaseMarkerLine);
    return UpperCaseFix(cycle, "Mname", "//M(" + Upper(mname), line);
  }
  if (!context.withValues && mask.scan.otherCaseMarkerLine != 0) {
    return OtherCaseFix(cycle, mask.scan.otherCaseMarkerLine, "marker", "//M(" + mname);
  }
  const int tab = DefTabLine(cycle, 1);
  if (tab != 0) return DefTabFix(cycle, tab);
  // Step: a byte the library keeps in Mname, or a marker a few letters off.
  const std::string invisible = InvisibleBytes(mname);
  if (!invisible.empty()) {
    return AtKey(cycle, "Mname",
                 "Mname of [" + cycle.name() + "] in " + cycle.KeyPlace("Mname") +
                     " holds the byte " + invisible +
                     " (no letter: a no-break space or a control character), which the library "
                     "keeps in the name, so no marker matches; write Mname in plain letters");
  }
  std::string near;
  const int nearLine = NearNameLine(cycle, "//M(", mname, 0, &near);
  if (nearLine != 0) {
    return AtMaskLine(cycle, nearLine,
                      "line " + std::to_string(nearLine) + " of " + mask.path + " writes //M(" +
                          near + ", but Mname = " + mname + " in " + cycle.KeyPlace("Mname") +
                          ": write //M(" + mname + " there (or Mname = " + near + ")");
  }
  return AtKey(cycle, "Mname", "no line //M(" + mname + " followed by DEF lines in " + mask.path);
}

// The declarations of a DEF line as its writer meant them: the pieces
// between the commas that stand outside double quotes and parentheses,
// before a ";" outside quotes, a leading "DEF " left out.
std::vector<std::string> MeantDeclarations(const std::string& line) {
  std::vector<std::string> pieces;
  std::string piece;
  int depth = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ';') break;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')' && depth > 0) --depth;
    if (!quoted && depth == 0 && c == ',') {
      pieces.push_back(Trim(piece));
      piece.clear();
      continue;
    }
    piece.push_back(c);
  }
  if (!Trim(piece).empty()) pieces.push_back(Trim(piece));
  if (!pieces.empty() && Upper(pieces.front()).compare(0, 4, "DEF ") == 0)
    pieces.front() = Trim(pieces.front().substr(4));
  return pieces;
}

// True when text begins like a declaration: a name followed by "=" or "(".
bool LooksLikeDeclaration(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[i])) != 0 || text[i] == '_'))
    ++i;
  if (i == 0 || std::isdigit(static_cast<unsigned char>(text[0])) != 0) return false;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i < text.size() && (text[i] == '=' || text[i] == '(') &&
         Upper(text).compare(0, 7, "OUTPUT(") != 0;
}

// The names of the declarations the library counted on line, "A, B".
std::string CountedOn(const MaskScan& scan, int line) {
  std::string names;
  for (const MaskParameter& parameter : scan.parameters) {
    if (parameter.line == line) names += (names.empty() ? "" : ", ") + parameter.name;
  }
  return names.empty() ? "none" : names;
}

// A DEF line that makes the library count other declarations than its
// writer meant: a line that ends with a comma before //END or a header (the
// next line is counted as one more declaration), a line that ends without
// the comma its continuation needs (the continuation ends the DEF lines),
// a line longer than the library reads, a parenthesis or comma inside a
// string.  The fix at that line, or one without text.
Fix DefLineFix(const CycleModel& cycle) {
  const MaskScan& scan = cycle.mask.scan;
  const std::string& path = cycle.mask.path;
  const std::vector<NumberedLine> whole = SplitLines(cycle.mask.text(), cycle.mask.text().size());
  auto written = [&whole](int line) {
    return line > 0 && static_cast<std::size_t>(line) <= whole.size()
               ? Trim(whole[static_cast<std::size_t>(line) - 1].text)
               : std::string();
  };
  for (std::size_t i = 0; i < scan.defLines.size(); ++i) {
    const DefLine& def = scan.defLines[i];
    const std::string text = written(def.line);
    const std::string place = "line " + std::to_string(def.line) + " of " + path;
    // Step 1: a continuation that is no declaration.
    if (i > 0) {
      const std::string stripped = Trim(text.substr(0, text.find(';')));
      if (!stripped.empty() && !LooksLikeDeclaration(stripped) &&
          Upper(stripped).find("DEF ") == std::string::npos) {
        const int before = scan.defLines[i - 1].line;
        return AtMaskLine(cycle, before,
                          "line " + std::to_string(before) + " of " + path +
                              " ends with a comma, so the library takes the next line " +
                              std::to_string(def.line) + " (" + stripped +
                              ") as one more DEF declaration and counts " +
                              std::to_string(scan.defCount) +
                              "; remove the comma at the end of line " + std::to_string(before));
      }
    }
    // Step 2: a line longer than the library reads.
    if (text.size() > kMaskLineLimit) {
      return AtMaskLine(cycle, def.line,
                        place + " is " + std::to_string(text.size()) +
                            " characters long: the library reads its first " +
                            std::to_string(kMaskLineLimit) + " and counts " +
                            CountedOn(scan, def.line) +
                            " there; end the line with a comma after a declaration and go on "
                            "in the next line");
    }
    // Step 3: the declarations the library counted on the line against
    // those written there.
    const std::vector<std::string> meant = MeantDeclarations(text);
    int counted = 0;
    for (const MaskParameter& parameter : scan.parameters) counted += parameter.line == def.line;
    if (static_cast<std::size_t>(counted) != meant.size() && !meant.empty()) {
      return AtMaskLine(cycle, def.line,
                        place + " writes " + std::to_string(meant.size()) +
                            " declarations, but the library reads " + std::to_string(counted) +
                            " there (" + CountedOn(scan, def.line) +
                            "): it takes a \")\" inside a string for the end of the value; "
                            "write the string without \")\"");
    }
  }
  // Step 4: the line that ended the DEF lines continues them.
  if (scan.endLine != 0 && !scan.defLines.empty()) {
    const std::string end = written(scan.endLine);
    if (LooksLikeDeclaration(end) && Upper(end).find("DEF ") == std::string::npos) {
      const int before = scan.defLines.back().line;
      return AtMaskLine(cycle, before,
                        "line " + std::to_string(before) + " of " + path +
                            " ends without a comma, so the library ends the DEF lines at line " +
                            std::to_string(scan.endLine) + " (" + end +
                            ") and does not count it; end line " + std::to_string(before) +
                            " with a comma");
    }
  }
  return {};
}

// 789: the DEF count differs from Anzp.
Fix FixDefCountMismatch(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const MaskScan& scan = cycle.mask.scan;
  // Step: a DEF line the library reads otherwise than it was written; it
  // is the cause when the template line has Anzp parameters (or no
  // template line was reached).
  const int pieces = static_cast<int>(scan.stringPieces.size());
  if (scan.templateLine == 0 || pieces == std::atoi(cycle.Value("Anzp").c_str())) {
    Fix fix = DefLineFix(cycle);
    if (!fix.text.empty()) return fix;
  }
  // Step: a tab after DEF ends the DEF lines early; that line is the fix.
  if (EndLineMeantAsDef(cycle)) {
    return DefTabFix(cycle, scan.endLine);
  }
  // Step: a misspelt Version makes the library count for Version 0.
  const MeantKeyLine version_ = FindMeantKeyLine(cycle, "Version");
  if (version_.line != 0) return MeantKeyFix(cycle, "Version", version_);
  // Step: the declarations left out for their version parenthesis make up
  // the difference: the Version is too low (or missing).
  const int anzp = std::atoi(cycle.Value("Anzp").c_str());
  int highest = 0;
  int left = 0;
  const MaskParameter* first = nullptr;
  for (const MaskParameter& parameter : scan.parameters) {
    if (parameter.counted) continue;
    ++left;
    const int wanted = std::atoi(parameter.version.c_str() + (parameter.version.empty() ? 0 : 1));
    highest = std::max(highest, wanted);
    if (first == nullptr) first = &parameter;
  }
  if (first != nullptr && scan.defCount + left == anzp && highest > 0) {
    const std::string versionText = cycle.Value("Version").empty()
                                        ? "has no Version (0)"
                                        : "has Version = " + cycle.Value("Version");
    const std::string fix = cycle.Key("Version").line != 0
                                ? "set Version=" + std::to_string(highest)
                                : "add Version=" + std::to_string(highest);
    return AtKey(cycle, cycle.Key("Version").line != 0 ? "Version" : "Anzp",
                 "the DEF variable " + first->name + first->version + " in line " +
                     std::to_string(first->line) + " of " + cycle.mask.path +
                     (left > 1 ? " (and " + std::to_string(left - 1) + " more)" : std::string()) +
                     " counts only from Version " + std::to_string(highest) + ", and [" +
                     cycle.name() + "] " + versionText + ": " + fix + " to [" + cycle.name() +
                     "] in " + SectionPlace(cycle));
  }
  // The library's DEF count, as its walk for the failed call reports it.
  const MaskScan walk = context.withValues ? cycle.mask.ValueScan() : scan;
  const std::string count = walk.markerLine != 0 ? std::to_string(walk.defCount) : "";
  const std::string& version = cycle.Value("Version");
  return AtKey(cycle, "Anzp",
               "Anzp = " + cycle.Value("Anzp") + " in " + cycle.KeyPlace("Anzp") + ", but mask " +
                   cycle.Value("Mname") + " in " + cycle.mask.path +
                   (scan.markerLine != 0 ? " line " + std::to_string(scan.markerLine) : "") +
                   " declares " + (count.empty() ? std::string("another number of") : count) +
                   " DEF variables for Version " + (version.empty() ? "0" : version) +
                   ": correct Anzp or the DEF lines (or close a version parenthesis)");
}

// 123: no OUTPUT header after the DEF lines.
Fix FixOutputBlockNotFound(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const MaskModel& mask = cycle.mask;
  const std::string& output = cycle.Value("Output");
  const std::string header = HeaderFor(cycle);
  if (HasLowerCase(output)) {
    const int line = std::max(mask.scan.headerLine, mask.ValueScan().otherCaseHeaderLine);
    return UpperCaseFix(cycle, "Output", Upper(header), line);
  }
  if (!context.withValues && mask.scan.otherCaseHeaderLine != 0) {
    return OtherCaseFix(cycle, mask.scan.otherCaseHeaderLine, "header", header);
  }
  const MeantKeyLine version = FindMeantKeyLine(cycle, "Version");
  if (version.line != 0) return MeantKeyFix(cycle, "Version", version);
  // Step: a header line the library passes over: written with blanks, or
  // standing right after the DEF lines, where it is used up as their end.
  const std::string compact = Upper(header);
  for (const NumberedLine& line : SplitLines(mask.text(), kMaskLineLimit)) {
    if (line.number <= mask.scan.markerLine) continue;
    std::string squeezed;
    for (char c : Upper(line.text)) {
      if (c != ' ' && c != '\t') squeezed.push_back(c);
    }
    if (squeezed.find(compact) == std::string::npos) continue;
    const std::string written = Trim(line.text);
    if (line.number == mask.scan.endLine) {
      return AtMaskLine(cycle, line.number,
                        "line " + std::to_string(line.number) + " of " + mask.path + " (" +
                            written +
                            ") follows the DEF lines directly: the library reads it as the "
                            "line that ends them and looks for the header only after it; put "
                            "the line //END between the DEF lines and it");
    }
    if (Upper(written).find(compact) == std::string::npos) {
      return AtMaskLine(cycle, line.number,
                        "line " + std::to_string(line.number) + " of " + mask.path + " writes " +
                            written + ", but the library looks for " + header +
                            " exactly (blanks count); write " + header);
    }
  }
  const std::string invisible = InvisibleBytes(output);
  if (!invisible.empty()) {
    return AtKey(cycle, "Output",
                 "Output of [" + cycle.name() + "] in " + cycle.KeyPlace("Output") +
                     " holds the byte " + invisible +
                     " (no letter: a no-break space or a control character), which the library "
                     "keeps in the name, so no header matches; write Output in plain letters");
  }
  std::string near;
  const int nearLine = NearNameLine(cycle, "OUTPUT(", output, mask.scan.markerLine, &near);
  if (nearLine != 0) {
    return AtMaskLine(cycle, nearLine,
                      "line " + std::to_string(nearLine) + " of " + mask.path + " writes OUTPUT(" +
                          near + ", but Output = " + output + " in " + cycle.KeyPlace("Output") +
                          ": write OUTPUT(" + output + " there (or Output = " + near + ")");
  }
  return AtKey(cycle, "Output",
               "no header " + header + " after the DEF lines of mask " + cycle.Value("Mname") +
                   " in " + mask.path);
}

// 456: the OUTPUT block has no template line.
Fix FixCallLineNotFound(const FixContext& context) {
  const CycleModel& cycle = context.cycle;
  const int header = cycle.mask.scan.headerLine;
  // Step: a line of the block that writes a call a few letters off.
  for (const NumberedLine& line : SplitLines(cycle.mask.text(), kMaskLineLimit)) {
    if (header == 0 || line.number <= header) continue;
    const std::string text = Trim(line.text);
    if (Upper(text).find("END_OUTPUT") != std::string::npos) break;
    const std::size_t open = text.find('(');
    if (open == std::string::npos) continue;
    std::string name = Trim(text.substr(0, open));
    name = name.substr(
        name.find_last_of(" \t") == std::string::npos ? 0 : name.find_last_of(" \t") + 1);
    const std::string& wanted = cycle.section.lookupName;
    if (name.empty() || EqualNoCase(name, wanted) ||
        EditDistance(name, wanted) > (wanted.size() <= 4 ? 1 : 2)) {
      continue;
    }
    return AtMaskLine(cycle, line.number,
                      "line " + std::to_string(line.number) + " of " + cycle.mask.path +
                          " writes the call " + name + "(...), but the cycle is " + wanted +
                          ": the library looks for " + wanted + "( in the block " +
                          HeaderFor(cycle) + "; write " + wanted + "(");
  }
  return AtMaskLine(cycle, header,
                    "the block " + HeaderFor(cycle) + " in " + cycle.mask.path +
                        (header != 0 ? " line " + std::to_string(header) : "") + " needs a line " +
                        cycle.section.lookupName + "(...) before its END_OUTPUT");
}

// 2003: the call with values is too long.
Fix FixTextTooLong(const FixContext& context) {
  if (!context.withValues) return {};
  return AtKey(context.cycle, "Anzp",
               "a call with Anzp = " + context.cycle.Value("Anzp") + " values is longer than the " +
                   std::to_string(kLineCapacity - 1) +
                   " bytes the library takes, or its block longer than " +
                   std::to_string(kBlockCapacity - 1) + " bytes");
}

struct FixEntry {
  StatusCode status;
  FixRule rule;
};

const FixEntry kFixRules[] = {
    {TORVIX_STATUS_NOT_FOUND, FixNotFound},
    {TORVIX_STATUS_FILE_NOT_FOUND, FixNotFound},
    {TORVIX_STATUS_DESCRIPTION_FAULTY, FixDescriptionFaulty},
    {TORVIX_STATUS_MASK_NOT_FOUND, FixMaskNotFound},
    {TORVIX_STATUS_DEF_COUNT_MISMATCH, FixDefCountMismatch},
    {TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND, FixOutputBlockNotFound},
    {TORVIX_STATUS_CALL_LINE_NOT_FOUND, FixCallLineNotFound},
    {TORVIX_STATUS_TEXT_TOO_LONG, FixTextTooLong},
};

// fix, for a cycle whose section name stands in another listed file too
// (or twice in its copy): which one the library takes, and that removing it
// is the fix when another one is meant; fix unchanged for any other cycle.
Fix WithOtherSections(const PanelModel& model, const CycleModel& cycle, Fix fix) {
  const CycleSection& section = cycle.section;
  const auto found = model.repeatedSections.find(Upper(section.lookupName));
  if (found == model.repeatedSections.end() || section.sourceIndex < 0) return fix;
  std::string others;
  for (const HeaderPlace& place : found->second) {
    const bool taken = place.file == section.sourceIndex && place.copy == section.sourceCopy &&
                       place.line == section.sectionLine;
    // A copy of the same file in another folder is the search order at work.
    if (taken || (place.file == section.sourceIndex && place.copy != section.sourceCopy)) continue;
    others += (others.empty() ? "" : ", ") + place.path + " line " + std::to_string(place.line);
  }
  if (others.empty()) return fix;
  const ListedFile& file = model.config.files[static_cast<std::size_t>(section.sourceIndex)];
  fix.text = "[" + section.name + "] stands in " + SectionPlace(cycle) + " and in " + others +
             ": the library takes the one in " + SectionPlace(cycle) +
             " (Mname = " + cycle.Value("Mname") + ", Output = " + cycle.Value("Output") +
             "); if another one is meant, remove this one; if this one is meant: " + fix.text;
  fix.file = PanelFile(section.sourceFile);
  fix.line = section.sectionLine;
  fix.column =
      ColumnOf(file.texts[static_cast<std::size_t>(section.sourceCopy)], section.sectionLine, "[");
  return fix;
}

}  // namespace

Fix FixFor(const PanelModel& model, const CycleModel& cycle, StatusCode status, bool withValues,
           const std::vector<std::string>& diagnosis) {
  // Step 1: a data root that fails every conversion is the one fix.
  const DataRootSource& root = model.config.dataRoot;
  if (root.status != TORVIX_STATUS_OK && status == root.status) {
    return {"every conversion fails until dh.ini gives a data root: see the data root line above",
            "", 0, 0};
  }
  // Step 2: the status's own rule, else its general fix.
  const FixContext context{model, cycle, withValues, diagnosis};
  for (const FixEntry& entry : kFixRules) {
    if (entry.status != status) continue;
    Fix fix = entry.rule(context);
    if (!fix.text.empty()) return WithOtherSections(model, cycle, fix);
    break;
  }
  return WithOtherSections(model, cycle, {DescribeStatus(status).fix, "", 0, 0});
}

}  // namespace torvix::tool
