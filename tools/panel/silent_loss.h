// The findings of torvix check about text that the library reads past
// without a word: bytes that end or hide text (a zero byte, a file saved as
// UTF-16), lines that are neither a key, a section, a comment nor blank,
// keys the library does not read (a misspelt Sting for String), values it
// cuts, and wizard.ini lists that give nothing.  Each is graded by what it
// does to the blocks: an error when a cycle is lost or its block corrupted,
// a warning when a block changes but stays valid.
#ifndef TORVIX_TOOLS_PANEL_SILENT_LOSS_H
#define TORVIX_TOOLS_PANEL_SILENT_LOSS_H

#include <set>
#include <string>
#include <vector>

#include "panel/findings.h"
#include "panel/panel_config.h"

namespace torvix::tool {

// A file of the panel as its bytes stand on disk (the library's text of it
// ends at the first zero byte).
struct RawFile {
  std::string file;   // as the library names it, e.g. "..\user\cycmill.ini"
  std::string bytes;  // every byte of the file
};

// The files whose text the library reads by name: every wizard.ini and
// dh.ini it gets a text from and every copy of a listed description file,
// read whole.
std::vector<RawFile> ReadRawPanelFiles(const PanelConfig& config);

// A file saved as UTF-16 (rule T209) or a zero byte that ends the text the
// library reads while lines follow it (T210): what the library does not
// see, and the fix that works.
std::vector<Finding> HiddenTextFindings(const RawFile& raw);

// Lines of the listed description files that the library reads past: a
// line that is neither key=value, a section header, a comment nor blank,
// and key lines before the first section (T304).  A line that was meant as
// a section header ("DRL23]", bytes before its "[") is an error when the
// cycle it names is lost.  The files in utf16 (saved as UTF-16, rule T209)
// are left out: the library's text of them is a byte or two.
std::vector<Finding> StrayLineFindings(const PanelConfig& config,
                                       const std::set<std::string>& utf16);

// The keys of cycle's section that the library does not read (T305), a
// misspelt key named with the key it was meant for, and the values it cuts
// at a line or value limit (T306).
std::vector<Finding> DescriptionKeyFindings(const PanelConfig& config, const CycleSection& cycle,
                                            const std::vector<DescriptionKey>& keys);

// A wizard.ini that has no [KOV_CycleWizard] list, or a misspelt one
// (T211): an error when the files it was meant to list hold cycles that no
// list names.
std::vector<Finding> ListSectionFindings(const PanelConfig& config);

// The description files that a wizard.ini line names although the library
// does not list them, with the cycle sections they hold: their cycles are
// lost.  "" when the name is listed or no folder holds such a file.
std::string LostCyclesOfFile(const PanelConfig& config, const std::string& name);

// True when the ANSI code page the library reads in (Windows-1252) has the
// character code (a Unicode code point), by the library's own conversion.
bool InAnsiCodePage(unsigned code);

// The number of single-character edits (insert, delete, replace, swap of
// two neighbours) between a and b, ignoring the case of a-z.
int EditDistance(const std::string& a, const std::string& b);

}  // namespace torvix::tool

#endif
