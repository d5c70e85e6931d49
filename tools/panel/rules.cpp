// The rule catalogue of torvix check.
#include "panel/rules.h"

namespace torvix::tool {
namespace {

// Each row is filled by position: id, short name, severity, what is wrong, what it does to the
// panel, an example, and how to correct it. The last four are all plain text, so two swapped
// columns still compile. Neighbouring literals join into one, so a long text split over lines
// needs its own blank at the break, and a lost comma between two columns merges them and shifts
// the rest. The ids differ and ascend; FindRule relies on the first, the order serves readers of
// Rules(). T204, T211 and T304 stand as warnings although their effect texts name cases that count
// as errors.
const std::vector<Rule> kRules = {
    // A cycle whose conversion fails: the panel gets no block.
    {"T100", "conversion-failed", Severity::kError,
     "a conversion fails with a status that no other rule names",
     "the library gives no block; the status table of the guide says what the status means",
     "837 STATUS_NO_MEMORY while a cycle converts",
     "as the status table of the guide says for the status"},
    {"T101", "cycle-not-found", Severity::kError,
     "no listed description file has the cycle's section under the name the library looks up",
     "a call of the cycle gets no block: no listed description file has the section under the name "
     "the library looks up",
     "[NUT35] is looked up as [UT35] (a leading N and its digits are dropped)",
     "rename the section, or add it to a file that wizard.ini lists"},
    {"T102", "description-faulty", Severity::kError,
     "the description lacks a required key or a value is too long",
     "the library takes the description as faulty and gives no block",
     "[DRL21] with Mnam=CENTRE (no Mname), or Anzp= followed by Anzp=5 (the first line decides)",
     "write the key the finding names at the line it names; shorten a value to 127 characters"},
    {"T103", "mask-not-found", Severity::kError,
     "the mask-definition file has no text, or no marker line followed by DEF lines",
     "no block: the library finds no marker line //M(Mname followed by DEF lines",
     "Mname=lowmask while the mask file writes //M(LOWMASK; a tab after DEF",
     "the fix names the line: the data root, Dir and Dname, Mname and the marker written alike in "
     "upper case, DEF followed by a blank"},
    {"T104", "def-count-mismatch", Severity::kError,
     "the mask declares another number of DEF variables than Anzp",
     "no block: the mask declares another number of DEF variables for the Version than Anzp",
     "Anzp=7 while //M(CIRCPOCKET declares 8 DEF variables",
     "correct Anzp or the DEF lines; a misspelt Version or a tab after DEF is pointed at, not "
     "Anzp"},
    {"T105", "output-block-not-found", Severity::kError,
     "no OUTPUT header for Output and Version after the DEF lines",
     "no block: no OUTPUT header for Output and Version stands after the DEF lines",
     "OUTPUT( CENTRE ) with blanks, or OUTPUT(CENTRE) right after the DEF lines without //END",
     "write the header exactly as the description names it, after a line that ends the DEF lines"},
    {"T106", "template-line-not-found", Severity::kError,
     "the OUTPUT block has no template line with the cycle name",
     "no block: the OUTPUT block has no template line with the cycle name",
     "OUTPUT(VER,1) ... END_OUTPUT without a line VER40(...)", "add NAME(...) before END_OUTPUT"},
    {"T107", "call-too-long", Severity::kError,
     "the call with values or its block is longer than the library takes",
     "no block for a call with all its values: the call or its block is longer than the library "
     "takes",
     "a cycle with 300 parameters", "fewer or shorter parameters"},
    {"T108", "no-data-root", Severity::kError,
     "dh.ini gives no data root, or the data root folder does not exist",
     "every conversion fails, or no mask file is found",
     "dh.ini without [DHSTART], or kovhome=..\\nodata naming a missing folder",
     "correct kovhome or create the folder"},
    // The lists and the files.
    {"T201", "listed-file-missing", Severity::kError,
     "a description file that wizard.ini lists is in no folder (or only empty)",
     "the cycles of the file have no block, and every lookup passes through the missing file in "
     "vain",
     "INI_2=missing.ini with no missing.ini in any folder",
     "put the file into a configuration folder or correct the list line"},
    {"T202", "listed-file-empty", Severity::kWarning,
     "a copy of a listed description file is empty: the library reads no cycle from it",
     "no block changes (the library takes every cycle from the copies with text), but the copy may "
     "have been meant to hold cycles",
     "an empty oem\\cycmill.ini beside user\\cycmill.ini", "fill the copy, or remove it"},
    {"T203", "listed-name-case", Severity::kWarning,
     "a listed name matches an existing file only in letter case, or a folder holds names "
     "that differ only in letter case (the panel works; a portability warning)",
     "the library finds the file on Windows and on Linux alike (on Linux the exact name first); "
     "tools and file systems that compare names exactly do not, and of two such files Windows "
     "keeps one",
     "INI_1=CycDrill.ini beside cycdrill.ini",
     "write the name exactly as the file is named; keep one file under the listed name"},
    {"T204", "list-key-ignored", Severity::kWarning,
     "a wizard.ini key that looks like a list key but does not count",
     "the file is not listed: an error when its cycles are lost (no other list names it)",
     "ini_1 = cycmill.ini, INI_A=x.ini, or INI_1 cycmill.ini without \"=\"",
     "write INI_ and digits, in upper case, followed by \"=\""},
    {"T205", "file-not-listed", Severity::kWarning,
     "a description file in a configuration folder that no wizard.ini lists",
     "the library never reads the file",
     "user\\extra.ini with cycle sections, named in no wizard.ini",
     "list it in a wizard.ini, or remove it"},
    {"T206", "wizard-ini-outside", Severity::kWarning,
     "a wizard.ini outside the five configuration folders", "the library never reads it",
     "run\\wizard.ini", "move it into a configuration folder"},
    {"T207", "utf8-text", Severity::kWarning,
     "bytes that form UTF-8 characters in a file read in the ANSI code page",
     "texts in the block and names differ from what the configurer wrote",
     "an umlaut in a String, saved as UTF-8",
     "save the file in Windows-1252; first replace a character that Windows-1252 cannot express"},
    {"T208", "list-value-comment", Severity::kWarning,
     "a list entry or kovhome value that holds \";\" (INI files have no end-of-line comments)",
     "the comment is part of the file name or the data root",
     "INI_4 = more.ini ; the milling cycles",
     "put the comment on a line of its own that begins with \";\""},
    {"T209", "utf16-text", Severity::kError,
     "a file saved as UTF-16: the library's text of it ends at its first zero byte",
     "the library reads nothing of the file: its cycles, list entries or data root are lost",
     "cycmill.ini saved as UTF-16 by an editor",
     "save the file in the ANSI code page (Windows-1252)"},
    {"T210", "zero-byte", Severity::kError,
     "a zero byte ends the text the library reads of a file: every line after it is lost",
     "every line after the zero byte is lost, with its sections",
     "a zero byte in the middle of cycmill.ini", "remove the zero byte"},
    {"T211", "list-gives-nothing", Severity::kWarning,
     "a wizard.ini without a [KOV_CycleWizard] list (or with a misspelt one) or with an empty one",
     "the wizard.ini lists nothing: an error when the files it was meant to list hold cycles that "
     "no list names",
     "[KOV_CycleWizzard]", "write [KOV_CycleWizard] with INI_1=FILE lines"},
    // The descriptions.
    {"T301", "section-name-changed", Severity::kWarning,
     "a section name the library reads differently (a leading N, / or :)",
     "a call of the cycle is looked up under another name", "[NUT35] is looked up as [UT35]",
     "rename the section so that it does not begin with N, / or :"},
    {"T302", "name-value-comment", Severity::kError,
     "Mname, Dir, Dname or Output holds \";\", which becomes part of the block or the path",
     "the comment goes into the block's header line or the mask file's path",
     "Mname=CENTRE ; centring", "put the comment on a line of its own that begins with \";\""},
    {"T303", "duplicate-section", Severity::kWarning,
     "a cycle section stands twice: the library takes the first, the other is never read",
     "the library takes the first section; the other is never read",
     "[DUP61] twice in cycfault.ini", "remove one of them"},
    {"T304", "stray-line", Severity::kWarning,
     "a line that is neither key=value, a section header, a comment nor blank (or a key line "
     "before the first section): the library ignores it",
     "the library ignores the line: an error when it was meant as a section header and the cycle "
     "it names is lost",
     "DRL23] without \"[\", a byte before \"[\", or Output CENTRE without \"=\"",
     "write [NAME] at the start of the line, or KEY=VALUE"},
    {"T305", "unknown-key", Severity::kWarning,
     "a key the library does not read, such as a misspelt Sting for String",
     "the value is lost: the block gets no text line (String), another entry value (Code_typ) or "
     "another OUTPUT block and DEF count (Version)",
     "Sting=G17 for String=G17", "write the key the finding names"},
    {"T306", "value-cut", Severity::kWarning,
     "a value longer than the library reads or stores: it is cut",
     "the value is cut: the block's text line (String) or a name is shorter than written",
     "String= with 300 characters (the library stores 255)",
     "shorten the value to the length the finding names"},
    // The masks.
    {"T307", "duplicate-key", Severity::kWarning,
     "a key that stands twice in a section with another value: the library reads only the first",
     "the value the configurer changed last may be the one never read",
     "Anzp=6 in line 16 and Anzp=7 in line 20 of one section", "remove one of the two lines"},
    {"T308", "value-not-a-number", Severity::kWarning,
     "Version, Anzp or Code_typ without leading digits: the library reads it as 0",
     "the block is made for Version 0, with entry value 4, or for Anzp 0", "Code_typ=yes",
     "write the number in digits"},
    {"T401", "marker-of-other-mask", Severity::kError,
     "the marker line the library takes belongs to another mask whose name begins with Mname",
     "the block has the other mask's DEF count and parameters",
     "//M(THREADMILL before //M(THREAD for Mname=THREAD",
     "put the mask first, or choose a name that is no prefix of another"},
    {"T402", "template-count-differs", Severity::kError,
     "the template line has another number of parameters than Anzp",
     "the call line and the placeholder line differ: a call with Anzp values loses values",
     "TPL39(A,B,C) with Anzp=2", "make the template line and Anzp agree"},
    // The reference file (check --ref).
    {"T501", "stale-reference", Severity::kError,
     "a reference file record differs from a fresh conversion",
     "the panel converts from a stale reference file",
     "check --ref ref.dat after a description changed",
     "write the reference file anew with genref"},
};

}  // namespace

// Hands out the table itself, not a copy, so the reference and the addresses of its rows hold
// until the program ends; the vector is const and never regrows. It is filled during static
// initialisation, so a static object in another source file must not call this from its
// constructor, where the table may still be unfilled.
const std::vector<Rule>& Rules() { return kRules; }

// Walks the table from the top and returns the address of the row whose id matches exactly, or
// null when none does. Letter case counts and only the id is compared: "T103" stops at the fourth
// row, while "t103" and the short name "mask-not-found" both give null. The row belongs to the
// table, so the caller must not delete it and may keep the pointer.
const Rule* FindRule(const std::string& id) {
  // The loop variable has to stay a reference: its address is returned below, and the address of a
  // per-step copy would dangle as soon as the function returns.
  for (const Rule& rule : kRules) {
    // The first match wins, so a second row with an id already in use could never be reached from
    // here, though Rules() would still list it.
    if (id == rule.id) return &rule;
  }
  // Null is the ordinary answer for an unknown id, for example "T109", which lies between two
  // groups of the table; a caller that takes ids from outside has to test for it before reading a
  // field.
  return nullptr;
}

// Gives the word for a severity as a string literal, which nobody has to free and which stays
// valid throughout.
const char* SeverityName(Severity severity) {
  // Only kError is tested and everything else reads as "warning", so a further severity level
  // would be shown as a warning until it gets a branch here.
  return severity == Severity::kError ? "error" : "warning";
}

// Turns the status of a failed conversion into the id of the rule it is reported under. The ids
// are written out here a second time, apart from the table: if a row is renumbered and this switch
// is not, FindRule returns null for the result. Each id returned belongs to a row of severity
// kError. T108 is never returned, so a finding about the data root has to come from elsewhere than
// this mapping.
const char* ConversionRule(StatusCode status) {
  switch (status) {
    // Two statuses share one rule, because T101 speaks of the section being in no listed
    // description file, which also covers the case that a file was not found.
    case TORVIX_STATUS_NOT_FOUND:
    case TORVIX_STATUS_FILE_NOT_FOUND:
      return "T101";
    // T102 stands for a description that is refused outright. A value that is merely cut and still
    // converts is the matter of T306, a warning no status leads to here.
    case TORVIX_STATUS_DESCRIPTION_FAULTY:
      return "T102";
    // T103 joins two causes under one status: a mask file that yields no text, and a text without
    // a marker line followed by DEF lines. The id alone does not tell them apart.
    case TORVIX_STATUS_MASK_NOT_FOUND:
      return "T103";
    case TORVIX_STATUS_DEF_COUNT_MISMATCH:
      return "T104";
    case TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND:
      return "T105";
    // The status says call line where the rule says template line; both mean the line with the
    // cycle name inside the OUTPUT block. It differs from T105, where the OUTPUT header itself is
    // not found.
    case TORVIX_STATUS_CALL_LINE_NOT_FOUND:
      return "T106";
    // T107 is worded for the call with values. As a cycle is converted both as NAME() and as
    // NAME(1,2,...), a long parameter list can fail in the second form while the first succeeds.
    case TORVIX_STATUS_TEXT_TOO_LONG:
      return "T107";
    // Any status without a case of its own ends here, such as the out-of-memory status in T100's
    // example, and so would a status added later, without notice. TORVIX_STATUS_OK has no case
    // either and would also come out as T100, so ask only about conversions that failed.
    default:
      return "T100";
  }
}

}  // namespace torvix::tool
