// A panel below a folder whose name holds a blank and a byte above 0x7F,
// with a data root and a reference file path of the same kind: the full
// conversion, the generation of the reference file, the conversion from it
// and the trace log all reach their files.  The 8-bit paths that the
// library gets are made from the native path names: unchanged on Linux,
// in the system ANSI code page on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hardening_support.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace torvix::testing {
namespace {

// Returns the 8-bit text of a native path name (Linux: the bytes as they
// are).
[[maybe_unused]] std::string LibraryText(const std::string& native) { return native; }

// Returns the 8-bit text of a native wide path name (Windows: the system
// ANSI code page, as the library's own conversion makes it).
[[maybe_unused]] std::string LibraryText(const std::wstring& native) {
  std::vector<TorvixWideChar> units(native.begin(), native.end());
  units.push_back(0);
  std::vector<char> out(4 * units.size() + 1);
  platform::WideToAnsi(units.data(), out.data(), static_cast<int>(out.size()));
  return out.data();
}

std::string LibraryPath(const fs::path& path) { return LibraryText(path.native()); }

// Writes bytes to a file, creating its folders.
void WriteFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Returns the bytes of a file ("" when it is missing).
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PathBytes : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    previous_ = fs::current_path();
    panel_ = fs::path(base_.path()) / fs::u8path(u8"T\u00fcr Daten");
    data_ = panel_ / fs::u8path(u8"Masken \u00c4 1");
    for (const char* folder : {"user", "oem", "add_on", "veltra", "kov2", "run"})
      fs::create_directories(panel_ / folder);
    PanelFiles files = StandardPanelFiles();
    WriteFile(panel_ / "user" / "wizard.ini", files.userWizard);
    WriteFile(panel_ / "oem" / "wizard.ini", files.oemWizard);
    WriteFile(panel_ / "user" / "cycles.ini", files.userCycles);
    WriteFile(panel_ / "oem" / "cycles.ini", files.oemCycles);
    WriteFile(panel_ / "oem" / "more.ini", files.oemMore);
    WriteFile(panel_ / "user" / "dh.ini", "[DHSTART]\nkovhome=\"" + LibraryPath(data_) + "\"\n");
    WriteFile(data_ / "masks" / "cyc.com", files.mask);
    WriteFile(data_ / "clip.clp" / "ums_err.com", "");
    fs::current_path(panel_ / "run");
  }
  void TearDown() override {
    fs::current_path(previous_);
    LibraryTest::TearDown();
  }

  TempDir base_;
  fs::path previous_, panel_, data_;
};

TEST_F(PathBytes, ConversionGenerationAndTraceReachTheirFiles) {
  const std::string dataRoot = LibraryPath(data_);
  ASSERT_NE(dataRoot.find(' '), std::string::npos);
  ASSERT_TRUE(std::any_of(dataRoot.begin(), dataRoot.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x7F;
  })) << dataRoot;

  EXPECT_EQ(Convert(nullptr, kLine), Converted(kLineBlock, 5, 5));
  std::string trace = ReadFile(data_ / "clip.clp" / "ums_err.com");
  EXPECT_NE(trace.find("INPUT: ====> N10 CYC12(1,2)"), std::string::npos);

  const fs::path reference = panel_ / fs::u8path(u8"Referenz \u00f6 Datei.dat");
  const std::string referencePath = LibraryPath(reference);
  EXPECT_EQ(GenRefDatForWizard(referencePath.c_str()), STATUS_OK);
  EXPECT_EQ(ReadFile(reference), kReferenceFile);

  EXPECT_EQ(Convert(referencePath.c_str(), kLine), Converted(kLineBlock, 5, 5));
}

}  // namespace
}  // namespace torvix::testing
