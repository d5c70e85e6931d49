// Every include order of torvix.h that callers use (alone, before or after
// windows.h, with ntstatus.h), compiled as C and as C++: each must see the
// library's own status values, and Windows' STATUS_NO_MEMORY must keep its
// system value wherever a Windows header defines it.
#include <gtest/gtest.h>

#include "include_order_values.h"

#define TORVIX_INCLUDE_ORDER(name, text, windows) extern "C" void name(IncludeOrderValues*);
#include "include_order_cases.inc"
#undef TORVIX_INCLUDE_ORDER

namespace {

struct IncludeOrderRow {
  const char* text;
  void (*fill)(IncludeOrderValues*);
  bool windowsHeader;
};
const IncludeOrderRow kRows[] = {
#define TORVIX_INCLUDE_ORDER(name, text, windows) {text, &name, windows},
#include "include_order_cases.inc"
#undef TORVIX_INCLUDE_ORDER
};

// The documented values, in the order of the header.
constexpr int32_t kExpectedCodes[kIncludeOrderCodeCount] = {
    0, -1, 1, 123, 456, 789, 800, 837, 1003, 1111, 2000, 2001, 2002, 2003, 2004};
// Windows' own value (0xC0000017) of its STATUS_NO_MEMORY.
constexpr int32_t kWindowsNoMemory = static_cast<int32_t>(0xC0000017u);

TEST(PublicHeader, EveryIncludeOrderSeesTheLibrarysValues) {
  ASSERT_GT(sizeof(kRows) / sizeof(kRows[0]), 0u);
  for (const IncludeOrderRow& row : kRows) {
    SCOPED_TRACE(row.text);
    IncludeOrderValues values{};
    row.fill(&values);
    for (int i = 0; i < kIncludeOrderCodeCount; ++i) {
      EXPECT_EQ(values.codes[i], kExpectedCodes[i]) << "code number " << i;
    }
    EXPECT_EQ(values.windowsNoMemory, row.windowsHeader ? kWindowsNoMemory : 0);
    EXPECT_EQ(values.statusSize, 4);
  }
}

}  // namespace
