// Wide input lines with characters outside Windows-1252: both builds turn
// them into the same 8-bit line (look-alikes by the Windows conversion, "?"
// for the rest), so VbCycleForWizard gives the same block in both, a
// fullwidth ";" ending the values included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardening_support.h"
#include "platform/platform.h"

namespace torvix::testing {
namespace {

class WideCodePage : public LibraryTest {};

// VbCycleForWizard on line; the status and the call line of the block
// (the fourth line), or "" without a block.
std::pair<StatusCode, std::u16string> WideCallLine(const std::u16string& line) {
  std::vector<TorvixWideChar> units(line.begin(), line.end());
  units.push_back(0);
  TorvixBstr result = nullptr;
  int32_t iEntry = 0;
  int32_t lineCount = 0;
  StatusCode status = VbCycleForWizard(units.data(), &result, &iEntry, &lineCount);
  std::u16string block;
  if (result != nullptr) {
    for (const TorvixWideChar* p = result; *p != 0; ++p) block += static_cast<char16_t>(*p);
    platform::FreeWideString(result);
  }
  std::u16string call;
  size_t at = 0;
  for (int skip = 0; skip < 3 && at != std::u16string::npos; ++skip) {
    at = block.find(u'\n', at);
    if (at != std::u16string::npos) ++at;
  }
  if (at != std::u16string::npos) call = block.substr(at, block.find(u'\n', at) - at);
  return {status, call};
}

TEST_F(WideCodePage, LookAlikesConvertAsOnWindows) {
  struct Row {
    std::u16string line;
    std::u16string call;
    const char* why;
  };
  const Row rows[] = {
      {u"N10 CYC12(1,2)", u"N10 CYC12(1,2,,)", "plain ASCII"},
      {u"N10 CYC12\uFF081,2\uFF09", u"N10 CYC12(1,2,,)", "fullwidth parentheses open the call"},
      {u"N10 CYC12(1\uFF1B2)", u"N10 CYC12(1,,,)", "a fullwidth ; ends the values"},
      {u"N10 CYC12(\u22121,2)", u"N10 CYC12(-1,2,,)", "the minus sign becomes -"},
      {u"N10 CYC12(\u00E4,\u20AC)", u"N10 CYC12(\u00E4,\u20AC,,)", "1252 characters come back"},
      {u"N10 CYC12(\u0101,\u4E2D)", u"N10 CYC12(A,?,,)", "a look-alike (upper-cased) or ?"},
      {u"N10 CYC12(\U0001F600)", u"N10 CYC12(??,,,)", "a surrogate pair gives two ?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    CleanupAllDllMemory();
    PanelFixture panel;
    WritePanel(panel, StandardPanelFiles());
    auto [status, call] = WideCallLine(row.line);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_TRUE(call == row.call) << std::string(call.begin(), call.end());
    CleanupAllDllMemory();
  }
}

}  // namespace
}  // namespace torvix::testing
