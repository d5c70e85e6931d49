// libtorvix.so in a process that has OLE string functions of its own: this
// program defines SysAllocStringLen, SysFreeString and SysStringLen itself
// and exports them (-rdynamic), as another library of the process would.
// The library must still make and measure its wide result with its own
// functions, and a caller reaches those under the version node TORVIX_1.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "torvix.h"

namespace {
int foreignCalls = 0;
}

// The process's other OLE string functions; they only count their calls.
extern "C" {
__attribute__((visibility("default"))) TorvixBstr SysAllocStringLen(const TorvixWideChar*,
                                                                    unsigned int) {
  ++foreignCalls;
  return nullptr;
}
__attribute__((visibility("default"))) void SysFreeString(TorvixBstr) { ++foreignCalls; }
__attribute__((visibility("default"))) unsigned int SysStringLen(TorvixBstr) {
  ++foreignCalls;
  return 0;
}
}

namespace {

TEST(OwnOleStrings, TheLibraryUsesItsOwnFunctionsAndCallersReachThemByVersion) {
  void* library = dlopen(TORVIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using VbCycleFn = decltype(&VbCycleForWizard);
  using FreeFn = decltype(&SysFreeString);
  using LengthFn = decltype(&SysStringLen);
  auto convert = reinterpret_cast<VbCycleFn>(dlvsym(library, "VbCycleForWizard", "TORVIX_1"));
  auto release = reinterpret_cast<FreeFn>(dlvsym(library, "SysFreeString", "TORVIX_1"));
  auto length = reinterpret_cast<LengthFn>(dlvsym(library, "SysStringLen", "TORVIX_1"));
  ASSERT_NE(convert, nullptr);
  ASSERT_NE(release, nullptr);
  ASSERT_NE(length, nullptr);
  EXPECT_NE(release, &SysFreeString);

  ASSERT_EQ(chdir(TORVIX_PANEL_RUN), 0);
  const char* line = "N10 DRL22(10,0,2,-15)";
  TorvixWideChar wide[32] = {};
  for (size_t i = 0; i < std::strlen(line); ++i) wide[i] = static_cast<TorvixWideChar>(line[i]);
  TorvixBstr result = nullptr;
  int32_t entry = 0;
  int32_t lines = 0;
  ASSERT_EQ(convert(wide, &result, &entry, &lines), TORVIX_STATUS_OK);
  ASSERT_NE(result, nullptr);
  EXPECT_GT(length(result), 100u);
  release(result);
  EXPECT_EQ(foreignCalls, 0) << "the library called the process's other OLE string functions";
  dlclose(library);
}

}  // namespace
