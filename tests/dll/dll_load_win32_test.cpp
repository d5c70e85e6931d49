// Loads the real torvix.dll the way the panel's programs do and checks its
// five exports by ordinal and by name, and the answers of the calls that
// need no panel configuration.
#include <gtest/gtest.h>
#include <windows.h>

#include "dll/export_calls.h"
#include "torvix.h"

namespace {

// Function types of the exports (calling convention included, from the
// public header) come from export_calls.h.
using namespace torvix::testing;

struct ExportRow {
  int ordinal;
  const char* name;
};
constexpr ExportRow kExports[] = {{1, "VbCycleForWizard"},
                                  {2, "SetCycleForWizard"},
                                  {3, "MemCycleForWizardFree"},
                                  {4, "GenRefDatForWizard"},
                                  {5, "CleanupAllDllMemory"}};

class DllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ::LoadLibraryA(TORVIX_LIBRARY_PATH);
    ASSERT_NE(module_, nullptr) << "LoadLibrary failed for " << TORVIX_LIBRARY_PATH << ", error "
                                << ::GetLastError();
  }
  void TearDown() override {
    // Unloading runs process detach, which releases the library's tables.
    if (module_ != nullptr) {
      EXPECT_TRUE(::FreeLibrary(module_));
    }
  }

  // Returns the export with that name, cast to the type F (null if absent).
  template <typename F>
  F Export(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
  }

  HMODULE module_ = nullptr;
};

TEST_F(DllTest, EveryExportHasItsOrdinalAndUndecoratedName) {
  for (const ExportRow& row : kExports) {
    FARPROC byName = ::GetProcAddress(module_, row.name);
    FARPROC byOrdinal = ::GetProcAddress(module_, MAKEINTRESOURCEA(row.ordinal));
    EXPECT_NE(byName, nullptr) << row.name;
    EXPECT_EQ(byName, byOrdinal) << row.name << " is not ordinal " << row.ordinal;
  }
  // Nothing beyond the five ordinals, and no stdcall-decorated names.
  EXPECT_EQ(::GetProcAddress(module_, MAKEINTRESOURCEA(6)), nullptr);
  EXPECT_EQ(::GetProcAddress(module_, "SetCycleForWizard@20"), nullptr);
  EXPECT_EQ(::GetProcAddress(module_, "_SetCycleForWizard@20"), nullptr);
  EXPECT_EQ(::GetProcAddress(module_, "DllMain"), nullptr);
}

TEST_F(DllTest, CallsWithoutConfigurationAnswerThroughTheExports) {
  CheckCallsWithoutConfiguration(
      Export<CleanupFn>("CleanupAllDllMemory"), Export<MemFreeFn>("MemCycleForWizardFree"),
      Export<SetCycleFn>("SetCycleForWizard"), Export<VbCycleFn>("VbCycleForWizard"));
}

// The variable set with SetEnvironmentVariableA after LoadLibrary counts.
TEST_F(DllTest, TraceFollowsTheProcessTraceSetting) {
  CheckTraceSetting(
      Export<SetCycleFn>("SetCycleForWizard"), Export<MemFreeFn>("MemCycleForWizardFree"),
      Export<CleanupFn>("CleanupAllDllMemory"),
      [](const char* value) { ::SetEnvironmentVariableA("TORVIX_TRACE_FILE", value); });
}

TEST_F(DllTest, ExportsPopTheirOwnArguments) {
  // A stdcall function removes its arguments from the stack; were an export
  // built with the C convention, the stack pointer would stand 20 bytes
  // (five arguments) lower after the call.  The call is made from assembly
  // so that the compiler cannot restore the stack pointer for us.
  auto setCycle = Export<SetCycleFn>("SetCycleForWizard");
  ASSERT_NE(setCycle, nullptr);
  char* text = nullptr;
  int32_t entry = 0;
  int32_t lines = 0;
  StatusCode status = 0;
  int32_t drift = 0;
  uint32_t scratch = 0;
  __asm__ volatile(
      // 1. Keep the stack pointer in ebx (preserved by every callee) and
      //    align the stack so that it is 16-byte aligned at the call.
      "movl %%esp, %%ebx\n\t"
      "andl $-16, %%esp\n\t"
      "subl $12, %%esp\n\t"
      // 2. SetCycleForWizard(null refFile, null line, &text, &entry, &lines):
      //    arguments pushed from right to left.
      "pushl %[lines]\n\t"
      "pushl %[entry]\n\t"
      "pushl %[text]\n\t"
      "pushl $0\n\t"
      "pushl $0\n\t"
      "call *%[fn]\n\t"
      // 3. drift = stack pointer after the call - stack pointer before the
      //    pushes; then the stack pointer is restored.
      "movl %%esp, %%ecx\n\t"
      "movl %%ebx, %%esp\n\t"
      "andl $-16, %%ebx\n\t"
      "subl $12, %%ebx\n\t"
      "subl %%ebx, %%ecx\n\t"
      : "=a"(status), "=c"(drift), "=d"(scratch)
      : [fn] "S"(setCycle), [text] "D"(&text), [entry] "a"(&entry), [lines] "d"(&lines)
      : "ebx", "memory", "cc");
  (void)scratch;
  EXPECT_EQ(drift, 0);
  EXPECT_EQ(status, TORVIX_STATUS_BAD_ARGUMENT);  // the null line
}

}  // namespace
