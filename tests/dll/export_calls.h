// Checks shared by the tests that load the built library (torvix.dll with
// LoadLibrary, libtorvix.so with dlopen): the exports answer as they must
// without any panel configuration.
#ifndef TORVIX_TESTS_DLL_EXPORT_CALLS_H
#define TORVIX_TESTS_DLL_EXPORT_CALLS_H

#include <gtest/gtest.h>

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

}  // namespace torvix::testing

#endif
