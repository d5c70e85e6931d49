// Hand-edited and damaged files: NUL bytes, no line end at all, only
// carriage returns, empty files and bytes above 0x7F.  Every row converts
// the standard line; a NUL byte ends a file's text as its terminator would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardening_support.h"

namespace torvix::testing {
namespace {

using Rows = std::vector<ConversionCase>;

// Every row starts from empty tables and clear flags.
class HostileFiles : public LibraryTest {};

// Returns the row with other line ends for every file.
ConversionCase WithEnds(ConversionCase row, const std::string& lineEnd, bool finalLineEnd) {
  // The row comes in by value, so these two assignments change a copy, and the caller's base row
  // can be used again with the next line end.
  row.lineEnd = lineEnd;
  row.finalLineEnd = finalLineEnd;
  return row;
}

// Returns text with a NUL byte inserted before `before`.
std::string NulBefore(const std::string& text, const std::string& before) {
  // The first occurrence counts. Nothing is removed: the marker and all text behind it stay in the
  // file, so only the NUL can hide them.
  size_t at = text.find(before);
  // A marker that is not in the text is reported here with its name, before substr(npos) throws
  // std::out_of_range.
  EXPECT_NE(at, std::string::npos) << before;
  // The NUL is built with a count of 1, because a literal "\0" would be read as an empty C string
  // and add nothing.
  return text.substr(0, at) + std::string(1, '\0') + text.substr(at);
}

TEST_F(HostileFiles, NulBytes) {
  Rows rows = {
      Full(
          "NUL in the description file hides the keys after it",
          [](PanelFiles& f) { f.userCycles = NulBefore(f.userCycles, "Anzp=4"); }, kLine,
          STATUS_DESCRIPTION_FAULTY),
      Full(
          "NUL in wizard.ini hides the entries after it",
          [](PanelFiles& f) {
            f.userWizard = NulBefore(f.userWizard, "INI_2");
            // The oem file can supply entries as well. It is emptied so that no entry there leads
            // to the cycle and covers up the cut in the user file.
            f.oemWizard = "";
          },
          kLine, STATUS_NOT_FOUND),
      Full(
          "NUL in dh.ini hides kovhome",
          [](PanelFiles& f) { f.userDh = NulBefore(f.userDh, "kovhome"); }, kLine,
          STATUS_DESCRIPTION_FAULTY),
      Full(
          "NUL in the mask file hides the OUTPUT block",
          [](PanelFiles& f) { f.mask = NulBefore(f.mask, "OUTPUT(OUT1)"); }, kLine,
          STATUS_OUTPUT_BLOCK_NOT_FOUND),
      Full(
          "NUL inside a value ends the value",
          [](PanelFiles& f) { f.userCycles = NulBefore(f.userCycles, " G90"); }, kLine,
          STATUS_DESCRIPTION_FAULTY),
      FromReference("NUL before the record hides it", std::string(1, '\0') + kReferenceFile, kLine,
                    STATUS_DESCRIPTION_FAULTY),
      FromReference("NUL after the record leaves it usable",
                    std::string(kReferenceFile) + std::string(1, '\0') + "garbage", kLine,
                    STATUS_OK, kLineBlock),
  };
  for (const auto& row : rows) ExpectConversion(row);
}

TEST_F(HostileFiles, LineEnds) {
  const ConversionCase full = Full("full conversion", {}, kLine, STATUS_OK, kLineBlock);
  // The last argument is the expected entry number, here 5.
  const ConversionCase fromReference =
      FromReference("from the reference file", kReferenceFile, kLine, STATUS_OK, kLineBlock, 0, 5);
  // Two base rows, four line ends, each with and without a final one, make 16 conversions. All
  // must give the result of their base row.
  for (const ConversionCase& base : {full, fromReference}) {
    SCOPED_TRACE(base.name);
    for (const auto& [ends, name] : std::vector<std::pair<std::string, const char*>>{
             {"\r", "only CR"}, {"\r\n", "CR LF"}, {"\n\r", "LF CR"}, {"\n", "LF"}}) {
      SCOPED_TRACE(name);
      ExpectConversion(WithEnds(base, ends, true));
      // This trace adds to the ones above and holds only from here on, so a failure of the
      // conversion before it does not carry this text.
      SCOPED_TRACE("no line end at the end of any file");
      ExpectConversion(WithEnds(base, ends, false));
    }
  }
  // A file of one line without any line end.
  ExpectConversion(Full(
      "wizard.ini of one line without line end",
      [](PanelFiles& f) {
        // The user section has no INI entry, so the expected block has to come through INI_1 of
        // the oem file, whose last line has no line feed either.
        f.userWizard = "[KOV_CycleWizard]";
        f.oemWizard = "[KOV_CycleWizard]\nINI_1=cycles.ini";
      },
      kLine, STATUS_OK, kLineBlock));
}

TEST_F(HostileFiles, EmptyAndStrangeFiles) {
  std::string high;
  // This gives 254 bytes: 1 to 255 without '[', so no section header can begin. Zero is left out
  // because it would end the text early. The counter is an int because an unsigned char could
  // never reach 256.
  for (int c = 1; c < 256; ++c)
    if (c != '[') high += static_cast<char>(c);
  Rows rows = {
      Full(
          "every configuration file empty",
          [](PanelFiles& f) { f.userWizard = f.oemWizard = f.userCycles = f.oemCycles = ""; },
          kLine, STATUS_NOT_FOUND),
      Full(
          "description file of every byte but [",
          [high](PanelFiles& f) { f.userCycles = f.oemCycles = high; }, kLine, STATUS_NOT_FOUND),
      Full(
          "bytes above 0x7F inside a value stay as they are",
          [](PanelFiles& f) {
            // A hex escape takes in every hex digit that follows. The blank after \xFC and the x
            // after \xA0 end theirs; a digit or a letter from a to f there would change the byte.
            f.userCycles = ReplaceLine(f.userCycles, "String=G17 G90", "String=\xE4\xF6\xFC \xA0x");
          },
          kLine, STATUS_OK, "\n\xE4\xF6\xFC \xA0x\nN10 CYC12(1,2,,)\n"),
      Full(
          "mask file of CRs only", [](PanelFiles& f) { f.mask = std::string(5000, '\r'); }, kLine,
          STATUS_MASK_NOT_FOUND),
      Full(
          "a description file that is a directory",
          [](PanelFiles& f) {
            f.userWizard = "[KOV_CycleWizard]\nINI_1=folder.ini\n";
            f.oemWizard = "";
            // The file x only serves to make folder.ini a directory, so the entry INI_1 names
            // something that exists but cannot be read as a file.
            f.extra["user/folder.ini/x"] = "";
          },
          kLine, STATUS_FILE_NOT_FOUND),
      FromReference("reference file of CRs only", std::string(3000, '\r'), kLine,
                    STATUS_DESCRIPTION_FAULTY),
      FromReference("empty reference file", "", kLine, STATUS_DESCRIPTION_FAULTY),
      FromReference("reference record without its end line", "iEntry = 5\n;NCG#X\nCYC12(,,,)\n",
                    kLine, STATUS_OK, ";NCG#X\nN10 CYC12(1,2,,)\n"),
  };
  for (const auto& row : rows) ExpectConversion(row);
}

}  // namespace
}  // namespace torvix::testing
