// The warnings of torvix check: what the library accepts without an error
// but what changes a result unnoticed.  Each names the file and line.
#ifndef TORVIX_TOOLS_PANEL_FINDINGS_H
#define TORVIX_TOOLS_PANEL_FINDINGS_H

#include <cstddef>
#include <string>
#include <vector>

#include "panel/mask_scan.h"
#include "panel/panel_config.h"

namespace torvix::tool {

struct Finding {
  std::string file;  // e.g. "user\cycmill.ini"; "" when no one file is meant
  int line = 0;      // 0 when no one line is meant
  std::string text;
};

// Warnings about the lists: a listed description file found in no folder,
// a wizard.ini key that looks like a list key but does not count, a
// description file in a folder that no wizard.ini lists, a wizard.ini
// outside the five folders.
std::vector<Finding> ListFindings(const PanelConfig& config);

// A value that carries an end-of-line comment, for the values of the
// lists and of dh.ini.
std::vector<Finding> PanelCommentFindings(const PanelConfig& config);

// Bytes of text that form UTF-8 sequences (a leading byte-order mark
// aside); one finding for the file, at the first such line.
std::vector<Finding> Utf8Findings(const std::string& shown, const std::string& text);

// The warnings about one cycle's description and mask: a section name
// the library changes, a value with an end-of-line comment, a mask marker
// that is taken for another mask's, a template line whose parameter count
// differs from Anzp.
std::vector<Finding> CycleFindings(const PanelConfig& config, const CycleSection& cycle,
                                   const std::string& maskShown, const MaskScan& scan);

// The length of the UTF-8 sequence of two or more bytes at text[i], or 0.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i);

// "FILE line N: TEXT", or the parts of it that the finding has.
std::string FindingText(const Finding& finding);

}  // namespace torvix::tool

#endif
