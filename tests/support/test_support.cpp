/*
 * Gives tests a throwaway folder, a process working directory inside it, a clean library state and
 * a conversion whose result is held by value. The panel fixture owns a temporary folder, fills it
 * with the configuration folders and then enters run, so it has to restore the old directory
 * before that folder is deleted. The working directory, the two flags and the library's tables are
 * shared by the whole process, so tests that use them must run one after another within it.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "blockgen/mask_cache.h"
#include "text/memory.h"
#include "text/status_codes.h"
#include "trace/trace.h"

namespace fs = std::filesystem;

namespace torvix::testing {

namespace {
// Returns a fresh folder below the system's temporary folder.
std::string MakeUniqueDir() {
  static int counter = 0;
  fs::path base = fs::temp_directory_path();
  for (;;) {
    std::ostringstream name;
    name << "torvix-test-" << std::rand() << "-" << ++counter;
    fs::path candidate = base / name.str();
    std::error_code error;
    // create_directory also returns false when the folder already exists, so a name left over from
    // another run just leads to the next try. The counter keeps the names within one process
    // different even if rand repeats a value.
    if (fs::create_directory(candidate, error)) return candidate.string();
  }
}
}  // namespace

TempDir::TempDir() : path_(MakeUniqueDir()) {}

TempDir::~TempDir() {
  std::error_code error;
  // The overload with an error code does not throw on a file system error; an exception leaving a
  // destructor would end the program.
  fs::remove_all(path_, error);
}

void TempDir::Write(const std::string& relative, const std::string& content) const {
  fs::path file = fs::path(path_) / fs::path(relative);
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string TempDir::Read(const std::string& relative) const {
  return ReadFileBytes((fs::path(path_) / fs::path(relative)).string());
}

bool TempDir::Exists(const std::string& relative) const {
  return fs::exists(fs::path(path_) / fs::path(relative));
}

void TempDir::Remove(const std::string& relative) const {
  std::error_code error;
  fs::remove(fs::path(path_) / fs::path(relative), error);
}

void TempDir::MakeDir(const std::string& relative) const {
  fs::create_directories(fs::path(path_) / fs::path(relative));
}

std::vector<std::string> TempDir::List(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(path_) / fs::path(relative), error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

PanelFixture::PanelFixture() : previousDirectory_(fs::current_path().string()) {
  for (const char* folder : {"user", "oem", "add_on", "veltra", "kov2", "run"})
    dir_.MakeDir(folder);
  fs::current_path(fs::path(dir_.path()) / "run");
}

// The body runs before the members are destroyed, so the process has left run by the time dir_
// deletes it. Windows refuses to remove a folder that is a current directory.
PanelFixture::~PanelFixture() { fs::current_path(previousDirectory_); }

std::string PanelFixture::Path(const std::string& relative) const {
  return (fs::path(dir_.path()) / fs::path(relative)).string();
}

void LibraryTest::SetUp() {
  AllocationFailureSeam::Reset();
  CleanupAllDllMemory();
  TraceEnabled = 0;
  RefGenActive = 0;
}

void LibraryTest::TearDown() {
  AllocationFailureSeam::Reset();
  CleanupAllDllMemory();
  TraceEnabled = 0;
  RefGenActive = 0;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool operator==(const Outcome& a, const Outcome& b) {
  return a.status == b.status && a.hasText == b.hasText && a.text == b.text &&
         a.iEntry == b.iEntry && a.lineCount == b.lineCount;
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << "{status " << outcome.status << ", iEntry " << outcome.iEntry << ", lineCount "
      << outcome.lineCount;
  if (outcome.hasText) out << ", text \"" << outcome.text << "\"";
  return out << "}";
}

Outcome Convert(const char* refFile, const std::string& line, int32_t iEntry) {
  Outcome outcome;
  outcome.iEntry = iEntry;
  char* result = nullptr;
  outcome.status =
      SetCycleForWizard(refFile, line.c_str(), &result, &outcome.iEntry, &outcome.lineCount);
  // hasText keeps a null result apart from an empty text. The text has to be copied before the
  // next call frees it.
  if (result != nullptr) {
    outcome.hasText = true;
    outcome.text = result;
    MemCycleForWizardFree(&result);
  }
  return outcome;
}

}  // namespace torvix::testing
