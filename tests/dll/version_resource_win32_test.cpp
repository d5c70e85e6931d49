// Reads the version resources of torvix.dll and torvix.exe back the way
// Windows' file properties do (GetFileVersionInfo, VerQueryValue): the fixed
// version numbers and the strings of the file's own translation, which must
// give the version of torvix.h.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "torvix.h"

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

// One file that carries a version resource.
struct VersionedFile {
  const char* path;
  const char* fileName;
  DWORD fileType;
  const char* description;
};

const VersionedFile kFiles[] = {
    {TORVIX_LIBRARY_PATH, "torvix.dll", VFT_DLL, "Cycle-support blocks for a CNC operator panel"},
    {TORVIX_TOOL_PATH, "torvix.exe", VFT_APP, "torvix command-line tool"},
};

TEST(VersionResource, FixedVersionIsTheHeadersVersion) {
  for (const VersionedFile& file : kFiles) {
    SCOPED_TRACE(file.fileName);
    std::vector<char> data = ReadVersionInfo(file.path);
    ASSERT_FALSE(data.empty()) << "no version resource in " << file.path;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = (DWORD{TORVIX_VERSION_MAJOR} << 16) | DWORD{TORVIX_VERSION_MINOR};
    const DWORD low = DWORD{TORVIX_VERSION_PATCH} << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, file.fileType);
    // Only a Debug build is marked as one.
    EXPECT_EQ((fixed->dwFileFlags & VS_FF_DEBUG) != 0, TORVIX_DEBUG_BUILD != 0);
  }
}

TEST(VersionResource, StringsNameTheProductAndItsVersion) {
  for (const VersionedFile& file : kFiles) {
    SCOPED_TRACE(file.fileName);
    std::vector<char> data = ReadVersionInfo(file.path);
    ASSERT_FALSE(data.empty());
    struct Row {
      const char* key;
      std::string expected;
    };
    const Row rows[] = {
        {"FileVersion", TORVIX_VERSION},
        {"ProductVersion", TORVIX_VERSION},
        {"ProductName", "torvix"},
        {"OriginalFilename", file.fileName},
        {"FileDescription", file.description},
    };
    for (const Row& row : rows) {
      EXPECT_EQ(QueryString(data, row.key), row.expected) << row.key;
    }
    EXPECT_EQ(QueryString(data, "LegalCopyright").rfind("Copyright (C) ", 0), 0u)
        << QueryString(data, "LegalCopyright");
  }
}

}  // namespace
