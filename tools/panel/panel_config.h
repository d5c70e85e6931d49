// The command-line tool's reading of a panel configuration through the
// library's own operations: the five configuration folders, dh.ini,
// wizard.ini and the cycle sections of the description files, each with
// the file and line it stands in.  The tool uses it to say where a description came from
// and to warn about what changes a result unnoticed; whether a cycle
// converts is always asked of the library.
#ifndef TORVIX_TOOLS_PANEL_PANEL_CONFIG_H
#define TORVIX_TOOLS_PANEL_PANEL_CONFIG_H

#include <string>
#include <vector>

#include "support/file_text.h"
#include "torvix.h"

namespace torvix::tool {

// Number of configuration folders below "..".
constexpr int kFolderCount = 5;

// The name of the configuration folder at position (0 to 4) of the
// library's search order, e.g. "user".
std::string FolderName(int position);

// Reads the whole file as the library reads it (a leading byte-order mark
// left out); false when the library gets no text (missing or empty file).
bool ReadLibraryText(const std::string& path, std::string* text);

// One line of a file with its number (1 for the first line).
struct NumberedLine {
  int number = 0;
  std::string text;        // as the library's line reader gives it, not trimmed
  std::size_t offset = 0;  // where the line begins in the text
};

// The lines of text (ended by CR, LF, CR LF or LF CR), each cut to limit
// characters as the library's line reader cuts them.
std::vector<NumberedLine> SplitLines(const std::string& text, std::size_t limit);

// The lines of a text one at a time, as SplitLines gives them, for a walk
// that needs no line but the current one (a file of a million lines is
// walked without holding them all).
class LineCursor {
 public:
  // text must outlive the cursor.
  LineCursor(const std::string& text, std::size_t limit);
  // Moves to the next line; false after the last one.
  bool Next();
  const NumberedLine& line() const { return line_; }

 private:
  const std::string& text_;
  std::string buffer_;
  const char* cursor_;
  NumberedLine line_;
};

// The number of the line of lines (SplitLines of a text) in which offset
// lies.
int LineAt(const std::vector<NumberedLine>& lines, std::size_t offset);

// text without the library's whitespace at both ends.
std::string Trim(const std::string& text);

// text with a-z made upper case (no locale).
std::string Upper(std::string text);

// True when a and b are equal ignoring the case of a-z.
bool EqualNoCase(const std::string& a, const std::string& b);

// Looks key up in the first section of text named section with the
// library's INI reader: 0 with *value set, 2001 no such section, 2002 the
// key has no usable value there.
StatusCode ReadIniText(const std::string& text, const std::string& section, const std::string& key,
                       std::string* value);

// The number of the header line of the first section named section, or 0.
int SectionLine(const std::string& text, const std::string& section);

// The number of the line that decides key in the first section named
// section (its first key line), or 0 when there is none.
int KeyLine(const std::string& text, const std::string& section, const std::string& key);

// One section header line: the name as the library's INI reader takes it
// (upper case, trimmed), the line's number and where it begins in the text.
struct SectionHeader {
  std::string name;
  int line = 0;
  std::size_t offset = 0;
};

// Every section header of text, in order.
std::vector<SectionHeader> SectionHeaders(const std::string& text);

// The content lines of the first section named section: neither empty nor
// comments, up to the next line that begins with "[".
std::vector<NumberedLine> SectionBody(const std::string& text, const std::string& section);

// The file name that the value of a wizard.ini list line names, as far as
// the tool needs it to find the line again: trimmed, without its quotes.
std::string ListedName(const std::string& value);

// A configuration file read from one of the five folders.
struct FolderFile {
  int position = 0;
  std::string shown;  // e.g. "user\wizard.ini"
  std::string text;
};

// One description file named in a wizard.ini.
struct ListedFile {
  std::string name;                // as written in wizard.ini
  std::string listedIn;            // e.g. "user\wizard.ini"
  int listedLine = 0;              // the line of that wizard.ini that names it
  std::vector<int> folders;        // search positions that hold a non-empty copy
  std::vector<std::string> texts;  // the copies' texts, parallel to folders
};

// One cycle section, in the order reference generation meets them.
struct CycleSection {
  std::string name;         // the section name, trimmed
  std::string line;         // the line the library converts: name followed by "()"
  std::string lookupName;   // the cycle name the library extracts from line
  std::string sourceFile;   // where the description is taken from, e.g. "oem\cycdrill.ini"
  int sourceIndex = -1;     // index into PanelConfig::files, -1 when no file describes it
  int sourceCopy = -1;      // index into that file's texts
  int sectionLine = 0;      // the line of the section header in sourceFile
  std::string sectionText;  // the section in that copy: its header line up to the next one
  // The copies the library's search read before sourceFile, none of them
  // with the section (in the order read, e.g. "user\cycdrill.ini").
  std::vector<std::string> passedCopies;
};

// How the library comes to its data root.
struct DataRootSource {
  StatusCode status = TORVIX_STATUS_OK;  // non-zero: every conversion ends with it
  std::string root;                      // kovhome, empty when no dh.ini names it
  int decidedBy = -1;                    // index into PanelConfig::dhFiles, -1 when none was read
  int line = 0;                          // the kovhome line (or the [DHSTART] line) that decided
};

struct PanelConfig {
  std::vector<FolderFile> wizardFiles;  // the wizard.ini files that could be read
  std::vector<FolderFile> dhFiles;      // the dh.ini files the library gets a text from
  std::vector<ListedFile> files;        // the library's description-file list
  std::vector<CycleSection> cycles;
  DataRootSource dataRoot;
};

// Reads the configuration as seen from the current working folder.
PanelConfig ReadPanelConfig();

// The cycle name the library's line analysis extracts from a call line such
// as NAME(); "" when the line holds no cycle call.
std::string ExtractCycleName(const std::string& line);

// What the library's line analysis makes of a line.
struct LineReading {
  StatusCode status = TORVIX_STATUS_OK;  // non-zero: the conversion ends with it at once
  std::string callText;                  // the normalised call, e.g. "N10 CYC12(1,2)"
  std::string cycleName;                 // the cycle name looked up, e.g. "CYC12"
  // Where the argument text that the call text takes ends in the line: at
  // its ";" comment, the line end or the end; npos without arguments.
  std::size_t argumentsEnd = std::string::npos;
};
LineReading AnalyseLine(const std::string& line);

// The text of cycle's section in the description-file copy that describes
// it (its header line first), or null.
const std::string* SourceText(const PanelConfig& config, const CycleSection& cycle);

// One key of a cycle's description.
struct DescriptionKey {
  std::string name;    // e.g. "Mname"
  bool found = false;  // the library's INI reader gives a value
  std::string value;   // that value, "" when none
  int line = 0;        // the key line that decides, 0 when there is none
};

// The value of the key named name among keys, "" when it has none.
const std::string& KeyValue(const std::vector<DescriptionKey>& keys, const std::string& name);

// The line in the source file of the key line that decides key in cycle's
// section, or 0 when there is none.
int DescriptionKeyLine(const CycleSection& cycle, const std::string& key);

// DescriptionKeyLine for count keys at once, reading the section once.
std::vector<int> DescriptionKeyLines(const CycleSection& cycle, const char* const* keys, int count);

// The data root as the library uses it: dataRoot, or "..\dh" when empty.
std::string EffectiveDataRoot(const std::string& dataRoot);

// The library's data root (kovhome of the first dh.ini that provides it),
// or empty.
std::string ReadDataRootValue();

// Path of a file in one configuration folder, formed by the library.
std::string SearchPath(int position, const std::string& file);

// "user\file" for the file in the folder at position.
std::string ShownPath(int position, const std::string& file);

}  // namespace torvix::tool

#endif
