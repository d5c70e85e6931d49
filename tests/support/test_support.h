// Shared helpers of the unit tests: temporary panel folders and a clean
// library state for every test.
#ifndef TORVIX_TESTS_SUPPORT_TEST_SUPPORT_H
#define TORVIX_TESTS_SUPPORT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "text/memory.h"
#include "text/status_codes.h"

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

// Rounds of one run with one allocation failing: round k (from 1) makes the
// k-th allocation request of its run fail, until a round's run completes
// without reaching its failing allocation.  The failure is armed only while
// Run runs and is disarmed on every way out, and again when the driver goes.
//
//   for (AllocationFailureDriver failing; failing.Next();) {
//     prepare ...;
//     failing.Run([&] { status = Operation(); });
//     check ... (failing.k(), failing.Injected());
//   }
class AllocationFailureDriver {
 public:
  explicit AllocationFailureDriver(long limit = 10000) : limit_(limit) {}
  ~AllocationFailureDriver() { AllocationFailureSeam::Reset(); }
  AllocationFailureDriver(const AllocationFailureDriver&) = delete;
  AllocationFailureDriver& operator=(const AllocationFailureDriver&) = delete;

  // Starts the next round; false once a round completed untouched or after
  // limit rounds.
  bool Next() {
    if (k_ > 0 && !injected_) return false;
    if (k_ >= limit_) return false;
    ++k_;
    injected_ = false;
    return true;
  }
  // Runs run with this round's allocation failing; returns Injected().
  template <typename Operation>
  bool Run(Operation run) {
    Armed armed(this);
    run();
    return armed.Disarm();
  }
  // The allocation request that fails in this round.
  long k() const { return k_; }
  // True when this round's run reached its failing allocation.
  bool Injected() const { return injected_; }
  // True once a round's run completed without reaching it.
  bool Completed() const { return k_ > 0 && !injected_; }

 private:
  // Arms the failure while it lives.
  class Armed {
   public:
    explicit Armed(AllocationFailureDriver* driver) : driver_(driver) {
      AllocationFailureSeam::FailAt(driver_->k_);
    }
    ~Armed() { Disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    bool Disarm() {
      if (armed_) {
        driver_->injected_ = AllocationFailureSeam::Count() >= driver_->k_;
        AllocationFailureSeam::Reset();
        armed_ = false;
      }
      return driver_->injected_;
    }

   private:
    AllocationFailureDriver* driver_;
    bool armed_ = true;
  };

  long limit_;
  long k_ = 0;
  bool injected_ = false;
};

// What one conversion gave back.  The text is copied and the library's
// result released at once.
struct Outcome {
  StatusCode status = 0;
  bool hasText = false;
  std::string text;
  int32_t iEntry = 0;
  int32_t lineCount = 0;
};
bool operator==(const Outcome& a, const Outcome& b);
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// SetCycleForWizard with refFile (null: full conversion), starting from
// iEntry (-1 unless given) and lineCount 0.
Outcome Convert(const char* refFile, const std::string& line, int32_t iEntry = -1);

}  // namespace torvix::testing

#endif
