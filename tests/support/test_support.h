// Shared helpers of the unit tests: temporary panel folders and a clean
// library state for every test.
#ifndef TORVIX_TESTS_SUPPORT_TEST_SUPPORT_H
#define TORVIX_TESTS_SUPPORT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvix::testing {

// A temporary folder that is removed with everything in it when the object
// goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes content (bytes, unchanged) to path relative to this folder,
  // creating the folders on the way ("/" separates).
  void Write(const std::string& relative, const std::string& content) const;
  // Returns the content of a file relative to this folder ("" if missing).
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void Remove(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;
  // Names of the entries of a folder relative to this one, sorted.
  std::vector<std::string> List(const std::string& relative) const;

 private:
  std::string path_;
};

// A panel configuration in a temporary folder: the five configuration
// folders user, oem, add_on, veltra, kov2 and a folder "run" beside them.
// While the object lives the working directory is run, so that the library's
// relative paths (..\user\wizard.ini) reach the fixture.
class PanelFixture {
 public:
  PanelFixture();
  ~PanelFixture();
  PanelFixture(const PanelFixture&) = delete;
  PanelFixture& operator=(const PanelFixture&) = delete;

  TempDir& dir() { return dir_; }
  void Write(const std::string& relative, const std::string& content) {
    dir_.Write(relative, content);
  }
  std::string Read(const std::string& relative) const { return dir_.Read(relative); }
  // Absolute path of a file relative to the fixture folder.
  std::string Path(const std::string& relative) const;

 private:
  TempDir dir_;
  std::string previousDirectory_;
};

// Base of tests that use the library state: empties every table, clears
// the flags and switches allocation failures off before and after each
// test.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Reads a whole file ("" when it is missing).
std::string ReadFileBytes(const std::string& path);

}  // namespace torvix::testing

#endif
