// The status table of the command-line tool.  Every code of torvix.h has an
// entry, the internal ones (1 and 1111) included, so that a code seen in a
// trace can be looked up as well.
#include "support/status_text.h"

namespace torvix::tool {
namespace {

const StatusText kStatusTexts[] = {
    {TORVIX_STATUS_OK, "STATUS_OK", "success", "nothing to do"},
    {TORVIX_STATUS_FILE_NOT_FOUND, "STATUS_FILE_NOT_FOUND",
     "a file cannot be opened for reading: a description file that wizard.ini lists "
     "is in none of the folders user, oem, add_on, veltra, kov2",
     "put the description file into one of those folders or correct its INI_ line "
     "in wizard.ini"},
    {TORVIX_STATUS_READ_FAILED, "STATUS_READ_FAILED",
     "a file is empty or nothing could be read from it (internal, not returned by the "
     "library)",
     "check that the file has content and can be read"},
    {TORVIX_STATUS_OUTPUT_BLOCK_NOT_FOUND, "STATUS_OUTPUT_BLOCK_NOT_FOUND",
     "the mask-definition file has no OUTPUT(Output,Version) header after the mask's "
     "DEF lines",
     "check Output and Version in the cycle description; write the header without "
     "blanks and in upper case, e.g. OUTPUT(NAME,2), after a line that ends the DEF lines"},
    {TORVIX_STATUS_CALL_LINE_NOT_FOUND, "STATUS_CALL_LINE_NOT_FOUND",
     "the OUTPUT block holds no template line with the cycle name followed by \"(\"",
     "add the template line CYCLENAME(P1,P2,...) to the OUTPUT block before END_OUTPUT"},
    {TORVIX_STATUS_DEF_COUNT_MISMATCH, "STATUS_DEF_COUNT_MISMATCH",
     "the mask's number of DEF variables (for the description's Version) differs from "
     "Anzp, or a version parenthesis in a DEF line is not closed",
     "set Anzp to the number of DEF variables of the mask, or close the version "
     "parenthesis, e.g. DEF A(2)"},
    {TORVIX_STATUS_MASK_NOT_FOUND, "STATUS_MASK_NOT_FOUND",
     "the mask-definition file (data root\\Dir\\Dname) cannot be read, or holds no "
     "//M(Mname line followed by DEF lines",
     "check kovhome in dh.ini, Dir, Dname and Mname (upper case) in the cycle description"},
    {TORVIX_STATUS_NO_MEMORY, "STATUS_NO_MEMORY",
     "a memory request failed, or a conversion reported success without any text",
     "close other programs and retry; report it if it persists"},
    {TORVIX_STATUS_BAD_ARGUMENT, "STATUS_BAD_ARGUMENT",
     "a required pointer argument (the line or the result pointer) was null",
     "fix the calling program: pass a line and a result pointer"},
    {TORVIX_STATUS_FILE_BUFFER_FAILED, "STATUS_FILE_BUFFER_FAILED",
     "no memory for the whole text of a file (internal, not returned by the library)",
     "close other programs and retry"},
    {TORVIX_STATUS_NO_CYCLE_IN_INPUT, "STATUS_NO_CYCLE_IN_INPUT",
     "the line is empty, a comment (begins with \";\") or holds no \"(\"",
     "give a cycle call such as N10 NAME(1,2,3)"},
    {TORVIX_STATUS_NOT_FOUND, "STATUS_NOT_FOUND",
     "the cycle is described in no listed description file, no wizard.ini was found, "
     "its list names no file, or dh.ini has no [DHSTART] section",
     "add a section [NAME] to a description file that wizard.ini lists under "
     "[KOV_CycleWizard] (INI_1=file.ini); run `torvix check`"},
    {TORVIX_STATUS_DESCRIPTION_FAULTY, "STATUS_DESCRIPTION_FAULTY",
     "the cycle's section lacks Mname, Dir, Dname, Output or Anzp (or a value is too "
     "long), dh.ini's [DHSTART] has no kovhome, or the reference file has no usable "
     "block for the cycle",
     "complete the cycle description (values of at most 127 characters), or write the "
     "reference file again with `torvix genref`"},
    {TORVIX_STATUS_TEXT_TOO_LONG, "STATUS_TEXT_TOO_LONG",
     "the line exceeds 511 bytes, its text before \"(\" 127 bytes, the call line 511 "
     "bytes or the block 2047 bytes; it was refused, not cut",
     "shorten the line, the text before \"(\" or the description's String"},
    {TORVIX_STATUS_WRITE_FAILED, "STATUS_WRITE_FAILED",
     "the reference file cannot be created or written; a previous one stays untouched",
     "check that the folder exists and is writable and that the disk has room"},
};

const StatusText kUnknownStatus = {0, "UNKNOWN_STATUS", "a status that torvix.h does not define",
                                   "check that the tool and the library are of one version"};

}  // namespace

const StatusText& DescribeStatus(StatusCode code) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.code == code) return entry;
  }
  return kUnknownStatus;
}

std::string StatusReport(StatusCode code) {
  const StatusText& entry = DescribeStatus(code);
  return std::to_string(code) + " " + entry.name + ": " + entry.meaning + "\n  fix: " + entry.fix +
         "\n";
}

}  // namespace torvix::tool
