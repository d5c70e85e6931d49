// The findings of torvix check about the configuration itself: what the
// library reads differently from what a panel configurer may expect.  Each
// names its rule (panel/rules.h), the file, line and column it stands in,
// and the cycle it concerns.
#ifndef TORVIX_TOOLS_PANEL_FINDINGS_H
#define TORVIX_TOOLS_PANEL_FINDINGS_H

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panel/mask_scan.h"
#include "panel/panel_config.h"
#include "panel/rules.h"

namespace torvix::tool {

struct Finding {
  Finding() = default;
  Finding(std::string rule_, std::string file_, int line_, int column_, std::string cycle_,
          std::string text_, std::vector<std::string> notes_)
      : rule(std::move(rule_)),
        file(std::move(file_)),
        line(line_),
        column(column_),
        cycle(std::move(cycle_)),
        text(std::move(text_)),
        notes(std::move(notes_)) {}

  std::string rule;   // the rule's id, e.g. "T402"
  std::string file;   // the file as the library names it from its working folder,
                      // e.g. "..\user\cycmill.ini"; "" when no one file is meant
  int line = 0;       // 0 when no one line is meant
  int column = 0;     // 0 when no one column is meant
  std::string cycle;  // the cycle it concerns, "" for the panel as a whole
  std::string text;
  std::vector<std::string> notes;  // further lines: the library's own trace lines
  std::string fix;                 // what to change, "" when the message is all there is
  int endLine = 0;                 // where the text at fault ends, 0 when not known
  int endColumn = 0;               // (the column after its last character)
  // A finding graded by its own effect on the blocks: its severity when it
  // differs from its rule's usual one (a stray line that hides a cycle is
  // an error, other stray lines are warnings).
  std::optional<Severity> graded;

  // The finding's severity: graded, else its rule's.
  Severity severity() const;
};

// The path of a file of the panel folder ("user\x.ini") as the library
// names it from its working folder ("..\user\x.ini").
std::string PanelFile(const std::string& shown);

// The 1-based column of the first needle in line number line of text (of
// its first non-blank character when needle is "" or not there); 0 when
// text has no such line.
int ColumnOf(const std::string& text, int line, const std::string& needle);
// The same within one line as written.
int ColumnIn(const std::string& written, const std::string& needle);

// Findings about the lists: a listed description file found in no folder
// or only as an empty copy, a listed name that matches a file only in
// letter case, a wizard.ini key that looks like a list key but does not
// count, a description file in a folder that no wizard.ini lists, a
// wizard.ini outside the five folders.
std::vector<Finding> ListFindings(const PanelConfig& config);

// A value that carries an end-of-line comment, for the values of the
// lists and of dh.ini.
std::vector<Finding> PanelCommentFindings(const PanelConfig& config);

// Bytes of text that form UTF-8 sequences (a leading byte-order mark
// aside); one finding for the file (file as in Finding), at the first such
// line.
std::vector<Finding> Utf8Findings(const std::string& file, const std::string& text);

// A cycle section that stands twice: in two listed files, or twice in one
// file (copies of one listed file in several folders are the search order
// at work and not meant).
std::vector<Finding> DuplicateSectionFindings(const PanelConfig& config);

// The findings about one cycle's description and mask: a section name
// the library changes, a name value with an end-of-line comment, a mask
// marker that is taken for another mask's, a template line whose parameter
// count differs from Anzp.
std::vector<Finding> CycleFindings(const PanelConfig& config, const CycleSection& cycle,
                                   const std::vector<DescriptionKey>& keys,
                                   const std::string& maskFile, const MaskScan& scan);

// The length of the UTF-8 sequence of two or more bytes at text[i], or 0.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i);

}  // namespace torvix::tool

#endif
