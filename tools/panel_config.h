// The command-line tool's own reading of a panel configuration, by the
// rules the library applies: the five configuration folders, dh.ini,
// wizard.ini and the cycle sections of the description files.  The tool
// uses it to say where a description came from and to warn about
// descriptions that fail in ways an integrator would not guess; whether a
// cycle converts is always asked of the library.
#ifndef TORVIX_TOOLS_PANEL_CONFIG_H
#define TORVIX_TOOLS_PANEL_CONFIG_H

#include <string>
#include <vector>

namespace torvix::tool {

// The configuration folders below "..", in the order they are searched.
extern const char* const kSearchFolders[5];

// The path with every "\" taken as "/" (both systems accept "/").
std::string PortablePath(const std::string& path);

// Reads the whole file into text; false when it cannot be opened.
bool ReadFileText(const std::string& path, std::string* text);

// Outcome of looking up one INI value.
enum class IniLookup { kFound, kNoSection, kNoValue };

// Looks key up in the first section of text named section: section and key
// names compare without case, the first key line decides, a value loses its
// blanks around it and its surrounding double quotes.
IniLookup FindIniValue(const std::string& text, const std::string& section, const std::string& key,
                       std::string* value);

// One description file named in a wizard.ini.
struct ListedFile {
  std::string name;                // as written in wizard.ini
  std::string listedIn;            // e.g. "user\wizard.ini"
  std::vector<int> folders;        // search positions that hold a non-empty copy
  std::vector<std::string> texts;  // the copies' texts, parallel to folders
};

// One cycle section, in the order reference generation meets them.
struct CycleSection {
  std::string name;        // the section name, trimmed
  std::string line;        // the line the library converts: name followed by "()"
  std::string sourceFile;  // where the description is taken from, e.g. "oem\cycdrill.ini"
  int sourceIndex = -1;    // index into PanelConfig::files, -1 when no file describes it
  int sourceCopy = -1;     // index into that file's texts
};

struct PanelConfig {
  int wizardFiles = 0;            // wizard.ini files that could be read
  std::vector<ListedFile> files;  // description files, each name once
  std::vector<CycleSection> cycles;
  std::string dataRoot;  // kovhome of dh.ini, empty when none names it
};

// Reads the configuration as seen from the current working folder.
PanelConfig ReadPanelConfig();

// The cycle name the library extracts from a call line such as NAME():
// upper case, the last word (after MCALL: "MCALL" and the last word), a
// leading "/" with digits and then a leading "N" or ":" with digits removed.
std::string ExtractCycleName(const std::string& line);

// The text of the description-file copy that describes cycle, or null.
const std::string* SourceText(const PanelConfig& config, const CycleSection& cycle);

// kovhome of the first dh.ini that provides it, or empty.
std::string ReadDataRoot();

// The data root as the library uses it: dataRoot, or "..\dh" when empty.
std::string EffectiveDataRoot(const std::string& dataRoot);

// Where the library looks for its trace file (library path notation).
std::string TraceFilePath(const std::string& dataRoot);

// Path of a file in one configuration folder, as the library forms it.
std::string SearchPath(int position, const std::string& file);

}  // namespace torvix::tool

#endif
