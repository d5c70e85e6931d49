// Checks shared by the tests that load the built library (torvix.dll with
// LoadLibrary, libtorvix.so with dlopen): the exports answer as they must
// without any panel configuration, and the trace follows TORVIX_TRACE_FILE
// as the process sets it after loading the library.
#ifndef TORVIX_TESTS_DLL_EXPORT_CALLS_H
#define TORVIX_TESTS_DLL_EXPORT_CALLS_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "torvix.h"

namespace torvix::testing {

using VbCycleFn = decltype(&VbCycleForWizard);
using SetCycleFn = decltype(&SetCycleForWizard);
using MemFreeFn = decltype(&MemCycleForWizardFree);
using GenRefFn = decltype(&GenRefDatForWizard);
using CleanupFn = decltype(&CleanupAllDllMemory);

// Calls the exports, looked up in the loaded library, with the arguments
// whose answers need no configuration.
inline void CheckCallsWithoutConfiguration(CleanupFn cleanup, MemFreeFn memFree,
                                           SetCycleFn setCycle, VbCycleFn vbCycle) {
  ASSERT_NE(cleanup, nullptr);
  ASSERT_NE(memFree, nullptr);
  ASSERT_NE(setCycle, nullptr);
  ASSERT_NE(vbCycle, nullptr);

  // Before any conversion, and twice in a row.
  EXPECT_EQ(cleanup(), TORVIX_STATUS_OK);
  EXPECT_EQ(cleanup(), TORVIX_STATUS_OK);

  char* text = nullptr;
  EXPECT_EQ(memFree(&text), TORVIX_STATUS_OK);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(memFree(nullptr), TORVIX_STATUS_OK);

  int32_t entry = -7;
  int32_t lines = 0;
  EXPECT_EQ(setCycle(nullptr, "", &text, &entry, &lines), TORVIX_STATUS_NO_CYCLE_IN_INPUT);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(setCycle(nullptr, nullptr, &text, &entry, &lines), TORVIX_STATUS_BAD_ARGUMENT);
  EXPECT_EQ(setCycle(nullptr, "N10 CYC12(1,2)", nullptr, &entry, &lines),
            TORVIX_STATUS_BAD_ARGUMENT);

  // A null wide line converts as an empty text; the handle stays as given.
  TorvixBstr wide = nullptr;
  EXPECT_EQ(vbCycle(nullptr, &wide, &entry, &lines), TORVIX_STATUS_NO_CYCLE_IN_INPUT);
  EXPECT_EQ(wide, nullptr);
}

// Sets TORVIX_TRACE_FILE of the process to value, or removes it (null), the
// way the system's own programs do (on Windows SetEnvironmentVariableA).
using SetTraceVariableFn = void (*)(const char* value);

// The bytes of path ("" when it is missing).
inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In a panel without configuration whose trace file exists (..\dh\clip.clp
// below the run folder), a failing conversion traces into the panel's
// trace file while the variable is unset, into the file it names once the
// process sets it, and nowhere while it is empty.
inline void CheckTraceSetting(SetCycleFn setCycle, MemFreeFn memFree, CleanupFn cleanup,
                              SetTraceVariableFn setVariable) {
  namespace fs = std::filesystem;
  ASSERT_NE(setCycle, nullptr);
  const fs::path root =
      fs::temp_directory_path() / ("torvix-dll-trace-" + std::to_string(std::random_device()()));
  fs::create_directories(root / "run");
  fs::create_directories(root / "dh" / "clip.clp");
  const fs::path panelTrace = root / "dh" / "clip.clp" / "ums_err.com";
  const fs::path own = root / "own.com";
  const fs::path previous = fs::current_path();
  fs::current_path(root / "run");
  const std::string record = "INPUT: ====> N10 CYC12(1)";
  struct Case {
    const char* value;  // "@" stands for own.com
    bool panelGetsIt;
    bool ownGetsIt;
  };
  const Case cases[] = {
      {nullptr, true, false}, {"@", false, true}, {"", false, false}, {nullptr, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    std::ofstream(panelTrace, std::ios::binary) << "panel\n";
    std::ofstream(own, std::ios::binary) << "own\n";
    const std::string ownPath = own.string();
    setVariable(c.value != nullptr && c.value[0] == '@' ? ownPath.c_str() : c.value);
    char* text = nullptr;
    int32_t entry = 0;
    int32_t lines = 0;
    EXPECT_EQ(setCycle(nullptr, "N10 CYC12(1)", &text, &entry, &lines), TORVIX_STATUS_NOT_FOUND);
    memFree(&text);
    cleanup();
    EXPECT_EQ(FileBytes(panelTrace).find(record) != std::string::npos, c.panelGetsIt);
    EXPECT_EQ(FileBytes(own).find(record) != std::string::npos, c.ownGetsIt);
    if (!c.panelGetsIt) {
      EXPECT_EQ(FileBytes(panelTrace), "panel\n");
    }
    if (!c.ownGetsIt) {
      EXPECT_EQ(FileBytes(own), "own\n");
    }
  }
  setVariable(nullptr);
  fs::current_path(previous);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace torvix::testing

#endif
