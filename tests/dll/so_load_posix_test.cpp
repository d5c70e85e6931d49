// Loads the real libtorvix.so with dlopen, as the tools and other programs
// do, and checks its exports and the layout of its OLE Automation strings.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dll/export_calls.h"
#include "torvix.h"

namespace {

using namespace torvix::testing;
using AllocStringFn = decltype(&SysAllocStringLen);
using FreeStringFn = decltype(&SysFreeString);
using StringLenFn = decltype(&SysStringLen);

class SharedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = ::dlopen(TORVIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    // Unloading runs the library's unload hook, which releases its tables.
    if (handle_ != nullptr) {
      EXPECT_EQ(::dlclose(handle_), 0);
    }
  }

  // Returns the symbol of the loaded library cast to F (null if absent).
  template <typename F>
  F Symbol(const char* name) const {
    return reinterpret_cast<F>(::dlsym(handle_, name));
  }

  void* handle_ = nullptr;
};

TEST_F(SharedLibraryTest, ExportsTheFiveFunctionsAndTheStringFunctions) {
  for (const char* name :
       {"VbCycleForWizard", "SetCycleForWizard", "MemCycleForWizardFree", "GenRefDatForWizard",
        "CleanupAllDllMemory", "SysAllocStringLen", "SysFreeString", "SysStringLen"}) {
    EXPECT_NE(::dlsym(handle_, name), nullptr) << name;
  }
  // Internal operations stay hidden (C++ names are not exported either).
  EXPECT_EQ(::dlsym(handle_, "ConvertCycleLine"), nullptr);
  EXPECT_EQ(::dlsym(handle_, "_ZN6torvix11AllocZeroedEmm"), nullptr);
}

TEST_F(SharedLibraryTest, CallsWithoutConfigurationAnswerThroughTheExports) {
  CheckCallsWithoutConfiguration(
      Symbol<CleanupFn>("CleanupAllDllMemory"), Symbol<MemFreeFn>("MemCycleForWizardFree"),
      Symbol<SetCycleFn>("SetCycleForWizard"), Symbol<VbCycleFn>("VbCycleForWizard"));
}

// The variable set with setenv after dlopen counts.
TEST_F(SharedLibraryTest, TraceFollowsTheProcessTraceSetting) {
  CheckTraceSetting(Symbol<SetCycleFn>("SetCycleForWizard"),
                    Symbol<MemFreeFn>("MemCycleForWizardFree"),
                    Symbol<CleanupFn>("CleanupAllDllMemory"), [](const char* value) {
                      if (value != nullptr)
                        ::setenv("TORVIX_TRACE_FILE", value, 1);
                      else
                        ::unsetenv("TORVIX_TRACE_FILE");
                    });
}

// Returns the 32-bit length prefix stored just before the first unit.
uint32_t LengthPrefix(TorvixBstr text) {
  uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
  return bytes;
}

TEST_F(SharedLibraryTest, OleStringsHaveTheAutomationLayout) {
  auto alloc = Symbol<AllocStringFn>("SysAllocStringLen");
  auto release = Symbol<FreeStringFn>("SysFreeString");
  auto length = Symbol<StringLenFn>("SysStringLen");
  ASSERT_NE(alloc, nullptr);
  ASSERT_NE(release, nullptr);
  ASSERT_NE(length, nullptr);

  // A copied text: byte length before the first unit, units, zero unit.
  const TorvixWideChar source[] = {'N', '1', 0x20AC, 'X'};
  TorvixBstr copied = alloc(source, 3);  // the fourth unit is not copied
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(LengthPrefix(copied), 6u);
  EXPECT_EQ(length(copied), 3u);
  EXPECT_EQ(copied[0], 'N');
  EXPECT_EQ(copied[1], '1');
  EXPECT_EQ(copied[2], 0x20AC);
  EXPECT_EQ(copied[3], 0);
  release(copied);

  // Without a source the units are zero; the terminator is still there.
  TorvixBstr blank = alloc(nullptr, 4);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(LengthPrefix(blank), 8u);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(blank[i], 0) << "unit " << i;
  release(blank);

  TorvixBstr empty = alloc(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(length(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  release(empty);

  // A null handle is an empty string; releasing it does nothing.
  EXPECT_EQ(length(nullptr), 0u);
  release(nullptr);

  // A length whose byte count does not fit the 32-bit prefix is refused.
  EXPECT_EQ(alloc(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(alloc(nullptr, 0xFFFFFFFFu), nullptr);
}

}  // namespace
