// A program linked against torvix.dll's import library, as a mingw caller
// builds it: every export must resolve under its stdcall name and bind to
// the DLL's undecorated export when the program starts.
#include <gtest/gtest.h>

#include "torvix.h"

namespace {

TEST(DllImportLibrary, EveryExportLinksAndAnswers) {
  // Taking each address makes the program refer to all five imports.
  EXPECT_NE(reinterpret_cast<void*>(&VbCycleForWizard), nullptr);
  EXPECT_NE(reinterpret_cast<void*>(&SetCycleForWizard), nullptr);
  EXPECT_NE(reinterpret_cast<void*>(&MemCycleForWizardFree), nullptr);
  EXPECT_NE(reinterpret_cast<void*>(&GenRefDatForWizard), nullptr);
  EXPECT_NE(reinterpret_cast<void*>(&CleanupAllDllMemory), nullptr);

  char* text = nullptr;
  int32_t entry = 0;
  int32_t lines = 0;
  EXPECT_EQ(CleanupAllDllMemory(), TORVIX_STATUS_OK);
  EXPECT_EQ(SetCycleForWizard(nullptr, "", &text, &entry, &lines), TORVIX_STATUS_NO_CYCLE_IN_INPUT);
  EXPECT_EQ(MemCycleForWizardFree(&text), TORVIX_STATUS_OK);
  TorvixBstr wide = nullptr;
  EXPECT_EQ(VbCycleForWizard(nullptr, &wide, &entry, &lines), TORVIX_STATUS_NO_CYCLE_IN_INPUT);
}

}  // namespace
