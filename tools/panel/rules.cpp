// The rule catalogue of torvix check.
#include "panel/rules.h"

namespace torvix::tool {
namespace {

const std::vector<Rule> kRules = {
    // A cycle whose conversion fails: the panel gets no block.
    {"T100", "conversion-failed", Severity::kError,
     "a conversion fails with a status that no other rule names"},
    {"T101", "cycle-not-found", Severity::kError,
     "no listed description file has the cycle's section under the name the library looks up"},
    {"T102", "description-faulty", Severity::kError,
     "the description lacks a required key or a value is too long"},
    {"T103", "mask-not-found", Severity::kError,
     "the mask-definition file has no text, or no marker line followed by DEF lines"},
    {"T104", "def-count-mismatch", Severity::kError,
     "the mask declares another number of DEF variables than Anzp"},
    {"T105", "output-block-not-found", Severity::kError,
     "no OUTPUT header for Output and Version after the DEF lines"},
    {"T106", "template-line-not-found", Severity::kError,
     "the OUTPUT block has no template line with the cycle name"},
    {"T107", "call-too-long", Severity::kError,
     "the call with values or its block is longer than the library takes"},
    {"T108", "no-data-root", Severity::kError,
     "dh.ini gives no data root, or the data root folder does not exist"},
    // The lists and the files.
    {"T201", "listed-file-missing", Severity::kError,
     "a description file that wizard.ini lists is in no folder (or only empty)"},
    {"T202", "listed-file-empty", Severity::kError,
     "a copy of a listed description file is empty, so the cycles only it held are gone"},
    {"T203", "listed-name-case", Severity::kWarning,
     "a listed name matches an existing file only in letter case, or a folder holds names "
     "that differ only in letter case (the panel works; a portability warning)"},
    {"T204", "list-key-ignored", Severity::kWarning,
     "a wizard.ini key that looks like a list key but does not count"},
    {"T205", "file-not-listed", Severity::kWarning,
     "a description file in a configuration folder that no wizard.ini lists"},
    {"T206", "wizard-ini-outside", Severity::kWarning,
     "a wizard.ini outside the five configuration folders"},
    {"T207", "utf8-text", Severity::kWarning,
     "bytes that form UTF-8 characters in a file read in the ANSI code page"},
    {"T208", "list-value-comment", Severity::kWarning,
     "a list entry or kovhome value that holds \";\" (INI files have no end-of-line comments)"},
    // The descriptions.
    {"T301", "section-name-changed", Severity::kWarning,
     "a section name the library reads differently (a leading N, / or :)"},
    {"T302", "name-value-comment", Severity::kError,
     "Mname, Dir, Dname or Output holds \";\", which becomes part of the block or the path"},
    {"T303", "duplicate-section", Severity::kWarning,
     "a cycle section stands twice: the library takes the first, the other is never read"},
    // The masks.
    {"T401", "marker-of-other-mask", Severity::kError,
     "the marker line the library takes belongs to another mask whose name begins with Mname"},
    {"T402", "template-count-differs", Severity::kError,
     "the template line has another number of parameters than Anzp"},
    // The reference file (check --ref).
    {"T501", "stale-reference", Severity::kError,
     "a reference file record differs from a fresh conversion"},
};

}  // namespace

const std::vector<Rule>& Rules() { return kRules; }

const Rule* FindRule(const std::string& id) {
  for (const Rule& rule : kRules) {
    if (id == rule.id) return &rule;
  }
  return nullptr;
}

const char* SeverityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

const char* ConversionRule(StatusCode status) {
  switch (status) {
    case TORVIX_STATUS_NOT_FOUND:
    case TORVIX_STATUS_FILE_NOT_FOUND:
      return "T101";
    case TORVIX_STATUS_DESCRIPTION_FAULTY:
      return "T102";
    case TORVIX_STATUS_MASK_NOT_FOUND:
      return "T103";
    case TORVIX_STATUS_DEF_COUNT_MISMATCH:
      return "T104";
    case TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND:
      return "T105";
    case TORVIX_STATUS_CALL_LINE_NOT_FOUND:
      return "T106";
    case TORVIX_STATUS_TEXT_TOO_LONG:
      return "T107";
    default:
      return "T100";
  }
}

}  // namespace torvix::tool
