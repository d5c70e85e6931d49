// The reference file's temporary file: a new file of each run under a name
// with a random part, created only where nothing stands, and never a file
// the caller did not name.  Files planted beside the reference file are
// not touched and do not stop a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hardening_support.h"
#include "platform/platform.h"
#include "text/file_io.h"
#include "text/status_codes.h"

namespace torvix::testing {
namespace {

class ReferenceFileWriting : public LibraryTest {};

// Returns the entries of the panel's folder run other than ref.dat.
std::vector<std::string> OthersInRun(PanelFixture& panel) {
  std::vector<std::string> others;
  for (const std::string& name : panel.dir().List("run"))
    if (name != "ref.dat") others.push_back(name);
  return others;
}

// A file planted beside the reference file stays as it is, and the run
// writes the complete reference file all the same.  (A run's leftover file
// is removed: see file_system_test.cpp.)
TEST_F(ReferenceFileWriting, FilesBesideItAreNotTouched) {
  struct Row {
    const char* name;
    const char* file;  // in the folder run
    bool readOnly;
  };
  const Row rows[] = {
      {"a file under the name NAME.tmp", "ref.dat.tmp", false},
      {"a read-only file under the name NAME.tmp", "ref.dat.tmp", true},
      {"a read-only file under the name of a run's file", "ref.dat.0123456789ab.tmp", true},
      // Names near a run's leftover that the cleaning must not take.
      {"a user's dated copy", "ref.dat.202405011230.bak", false},
      {"upper-case hex digits", "ref.dat.0123456789AB.tmp", false},
      {"eleven digits", "ref.dat.0123456789a.tmp", false},
      {"thirteen digits", "ref.dat.0123456789abc.tmp", false},
      {"a letter beyond f", "ref.dat.0123456789ag.tmp", false},
      {"another ending", "ref.dat.0123456789ab.tmx", false},
      {"something behind .tmp", "ref.dat.0123456789ab.tmp.bak", false},
      {"another separator", "ref.dat-0123456789ab.tmp", false},
      {"a longer final name", "xref.dat.0123456789ab.tmp", false},
      {"another final name of that length", "ref.dbt.0123456789ab.tmp", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CleanupAllDllMemory();
    PanelFixture panel;
    WritePanel(panel, StandardPanelFiles());
    const std::string path = panel.Path(std::string("run/") + row.file);
    panel.Write(std::string("run/") + row.file, "not the caller's");
    if (row.readOnly)
      std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    Outcome got = GenerateReference(panel, "old reference file");
    EXPECT_EQ(got.status, STATUS_OK);
    EXPECT_EQ(got.text, kReferenceFile);
    EXPECT_EQ(panel.Read(std::string("run/") + row.file), "not the caller's");
    EXPECT_EQ(OthersInRun(panel), std::vector<std::string>{row.file});
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    CleanupAllDllMemory();
  }
}

// Each temporary file is new: two at a time for the same final path have
// names of their own beside it, and one that is not put in place is gone
// with its owner.
TEST_F(ReferenceFileWriting, TemporaryFilesAreNewAndRemoved) {
  TempDir dir;
  const std::string final = dir.path() + "/ref.dat";
  dir.Write("ref.dat", "old");
  {
    TemporaryFile first;
    TemporaryFile second;
    ASSERT_EQ(first.Create(final.c_str()), STATUS_OK);
    ASSERT_EQ(second.Create(final.c_str()), STATUS_OK);
    const std::string prefix = final + ".";
    for (const TemporaryFile* file : {&first, &second}) {
      std::string name = file->path();
      EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
      EXPECT_EQ(name.size(), prefix.size() + 12 + 4) << name;
      EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    }
    EXPECT_NE(std::string(first.path()), std::string(second.path()));
    EXPECT_EQ(dir.List(".").size(), 3u);
    EXPECT_EQ(WriteText(second.descriptor(), "new"), 3);
    EXPECT_EQ(second.Commit(final.c_str()), STATUS_OK);
  }
  EXPECT_EQ(dir.List("."), std::vector<std::string>{"ref.dat"});
  EXPECT_EQ(dir.Read("ref.dat"), "new");

  TemporaryFile none;
  EXPECT_EQ(none.Create((dir.path() + "/missing/ref.dat").c_str()), STATUS_WRITE_FAILED);
  EXPECT_EQ(none.Create(""), STATUS_WRITE_FAILED);
  EXPECT_EQ(none.Commit(final.c_str()), STATUS_WRITE_FAILED);
  EXPECT_EQ(dir.Read("ref.dat"), "new");
}

// An exclusive creation never opens what already stands under the name.
TEST(ExclusiveCreation, RefusesAnExistingFile) {
  TempDir dir;
  dir.Write("planted", "keep");
  const platform::FileAccess exclusive{false, true, true, false, false, true, false};
  EXPECT_EQ(platform::OpenDescriptor((dir.path() + "/planted").c_str(), exclusive), -1);
  EXPECT_EQ(dir.Read("planted"), "keep");
  int fresh = platform::OpenDescriptor((dir.path() + "/fresh").c_str(), exclusive);
  ASSERT_GE(fresh, 0);
  EXPECT_EQ(platform::CloseDescriptor(fresh), 0);
  EXPECT_TRUE(dir.Exists("fresh"));
}

}  // namespace
}  // namespace torvix::testing
