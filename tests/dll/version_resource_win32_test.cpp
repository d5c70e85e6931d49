// Reads torvix.dll's version resource back the way Windows' file properties
// do (GetFileVersionInfo, VerQueryValue): the fixed version numbers and the
// strings of the file's own translation.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The resource of the DLL, read whole; empty when it has none.
std::vector<char> ReadVersionInfo(const char* path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
  std::vector<char> data(size);
  if (size == 0 || !::GetFileVersionInfoA(path, 0, size, data.data())) data.clear();
  return data;
}

// The string KEY of the resource's first translation, or "<missing>".
std::string QueryString(std::vector<char>& data, const char* key) {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation)) {
    return "<missing>";
  }
  char query[128];
  ::wsprintfA(query, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage,
              key);
  char* value = nullptr;
  if (!::VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &length) ||
      value == nullptr) {
    return "<missing>";
  }
  return value;
}

TEST(VersionResource, FixedVersionIsTheProjectVersion) {
  std::vector<char> data = ReadVersionInfo(TORVIX_LIBRARY_PATH);
  ASSERT_FALSE(data.empty()) << "no version resource in " << TORVIX_LIBRARY_PATH;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = (TORVIX_VERSION_MAJOR << 16) | TORVIX_VERSION_MINOR;
  const DWORD low = TORVIX_VERSION_PATCH << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  // Only a Debug build is marked as one.
  EXPECT_EQ((fixed->dwFileFlags & VS_FF_DEBUG) != 0, TORVIX_DEBUG_BUILD != 0);
}

TEST(VersionResource, StringsNameTheProductAndItsVersion) {
  std::vector<char> data = ReadVersionInfo(TORVIX_LIBRARY_PATH);
  ASSERT_FALSE(data.empty());
  struct Row {
    const char* key;
    std::string expected;
  };
  const Row rows[] = {
      {"FileVersion", TORVIX_VERSION},
      {"ProductVersion", TORVIX_VERSION},
      {"ProductName", "torvix"},
      {"OriginalFilename", "torvix.dll"},
      {"FileDescription", "Cycle-support blocks for a CNC operator panel"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(QueryString(data, row.key), row.expected) << row.key;
  }
  EXPECT_EQ(QueryString(data, "LegalCopyright").rfind("Copyright (C) ", 0), 0u)
      << QueryString(data, "LegalCopyright");
}

}  // namespace
