// The cycle names that the line analysis produces, looked up in the
// description files: which section header each name reaches.  A section
// that holds only Mname is faulty (2002) when it is reached and leaves the
// cycle unknown (2001) when it is not, so the status alone tells which
// header the name matched.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/test_support.h"
#include "text/status_codes.h"

namespace torvix {
namespace {

using testing::LibraryTest;
using testing::PanelFixture;

struct NameCase {
  const char* name;  // what the row proves
  const char* line;
  const char* header;  // the only section header of the description file
  StatusCode status;   // 2002: the header was reached, 2001: it was not
};

// Prints the row by its name in test failures.
void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

const NameCase kNameCases[] = {
    {"ModalCallIsLookedUpWithItsWord", "N20 MCALL CYC12(1)", "[MCALL CYC12]",
     STATUS_DESCRIPTION_FAULTY},
    {"ModalCallHeaderInAnyCaseAndTrimmed", "N20 mcall cyc12(1)", "[ mcall cyc12 ] ; modal",
     STATUS_DESCRIPTION_FAULTY},
    {"ModalCallHeaderWithTwoBlanksIsAnotherName", "N20 MCALL CYC12(1)", "[MCALL  CYC12]",
     STATUS_NOT_FOUND},
    {"ModalCallDoesNotReachThePlainCycle", "N20 MCALL CYC12(1)", "[CYC12]", STATUS_NOT_FOUND},
    {"BlanksAndTabsCollapseBeforeTheLookup", "N20\tMCALL \t CYC12(1)", "[MCALL CYC12]",
     STATUS_DESCRIPTION_FAULTY},
    {"LeadingNOfTheNameIsDropped", "NUT3(1)", "[UT3]", STATUS_DESCRIPTION_FAULTY},
    {"NameWithItsLeadingNIsNotReached", "NUT3(1)", "[NUT3]", STATUS_NOT_FOUND},
    {"BlockSkipAndBlockNumberDropped", "/N30CYC12(1)", "[CYC12]", STATUS_DESCRIPTION_FAULTY},
    {"SlashAfterTheBlockNumberStays", "N10/1CYC12(1)", "[/1CYC12]", STATUS_DESCRIPTION_FAULTY},
    {"EmptyNameMatchesNoHeaderNotEvenAnEmptyOne", "(1,2)", "[]", STATUS_NOT_FOUND},
};

class CycleNameLookup : public LibraryTest, public ::testing::WithParamInterface<NameCase> {
 protected:
  PanelFixture panel_;
};

TEST_P(CycleNameLookup, ReachesTheSectionOfItsName) {
  const NameCase& row = GetParam();
  panel_.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=cycles.ini\n");
  panel_.Write("oem/cycles.ini", std::string(row.header) + "\nMname=M\n");
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  char* result = nullptr;
  EXPECT_EQ(SetCycleForWizard(nullptr, row.line, &result, &iEntry, &lineCount), row.status);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(iEntry, 4);
}

INSTANTIATE_TEST_SUITE_P(Names, CycleNameLookup, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace torvix
