// The file system at its edges, in both builds: reference paths longer than
// the old Windows path limit, files larger than 4 GB, a read-only
// reference file, and the temporary files that killed runs leave behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "hardening_support.h"
#include "platform/platform.h"
#include "reference/reference_generation.h"
#include "text/file_io.h"
#include "text/status_codes.h"

namespace fs = std::filesystem;

namespace torvix::testing {
namespace {

class FileSystemEdges : public LibraryTest {};

// Returns the folder below parent (made here) whose path is exactly length
// characters long, in steps of at most 40 characters a name.
std::string FolderOfLength(const std::string& parent, size_t length) {
  std::string folder = parent;
  while (folder.size() < length) {
    size_t room = length - folder.size() - 1;  // one for the separator
    // Leaves no step shorter than one character for the end.
    size_t name = room > 40 ? (room - 40 < 2 ? 30 : 40) : room;
    folder += "/" + std::string(name, 'd');
  }
  fs::create_directories(folder);
  return folder;
}

// A reference path of 250 characters: the run's own temporary name is
// 267, beyond what Windows takes without its long-path form.  The file is
// written, read, and a failed run removes its temporary file all the same.
TEST_F(FileSystemEdges, LongReferencePathWorks) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  const std::string folder = FolderOfLength(panel.Path("run"), 250 - 8);
  const std::string reference = folder + "/ref.dat";
  ASSERT_EQ(reference.size(), 250u);

  EXPECT_EQ(GenRefDatForWizard(reference.c_str()), STATUS_OK);
  EXPECT_EQ(ReadFileBytes(reference), kReferenceFile);
  CleanupAllDllMemory();
  EXPECT_EQ(Convert(reference.c_str(), kLine), Converted(kLineBlock, 5, 5));

  ReferenceWriteFailureSeam::FailAt(3);
  EXPECT_EQ(GenRefDatForWizard(reference.c_str()), STATUS_WRITE_FAILED);
  ReferenceWriteFailureSeam::FailAt(0);
  EXPECT_EQ(ReadFileBytes(reference), kReferenceFile);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"ref.dat"});
}

// A file over 4 GB is refused whole, as a mask file that cannot be read
// (800), on both systems: neither its first bytes nor its length modulo
// 4 GB are taken.  The layer is made to see such a length for the mask
// file; a real sparse file follows where the file system holds one (some
// refuse a sparse file larger than their free space, or any over a limit).
TEST_F(FileSystemEdges, FileOver4GigabytesIsRefused) {
  // A mask file whose first bytes hold a complete, valid mask.
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  ASSERT_EQ(Convert(nullptr, kLine), Converted(kLineBlock, 5, 5));
  CleanupAllDllMemory();
  const std::string mask = panel.Path("data/masks/cyc.com");
  const unsigned long long size = 4400000000ULL;

  // No other file of the panel has the mask file's length.
  platform::SystemCallSeam::PretendLength(static_cast<long long>(fs::file_size(mask)), size);
  const Outcome pretended = Convert(nullptr, kLine);
  platform::SystemCallSeam::PretendLength(-1, -1);
  EXPECT_EQ(pretended.status, STATUS_MASK_NOT_FOUND) << pretended;
  EXPECT_FALSE(pretended.hasText);
  CleanupAllDllMemory();

  std::error_code error;
#ifdef SIGXFSZ
  // Under a file size limit the system refuses the size instead of ending
  // the test.
  void (*const previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
#endif
  fs::resize_file(mask, size, error);
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, previous);
#endif
  if (error || fs::file_size(mask, error) != size) {
    RecordProperty("sparse_file", "refused by the file system: " + error.message());
    return;
  }
  const Outcome huge = Convert(nullptr, kLine);
  fs::remove(mask, error);
  EXPECT_EQ(huge.status, STATUS_MASK_NOT_FOUND) << huge;
  EXPECT_FALSE(huge.hasText);
}

// The caller's choice of a read-only reference file stands: the run fails
// with 2004, the file keeps its content and stays read-only, and the run
// leaves no file of its own.
TEST_F(FileSystemEdges, ReadOnlyReferenceFileStays) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  panel.Write("run/ref.dat", "kept");
  const std::string path = panel.Path("run/ref.dat");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::perms before = fs::status(path).permissions();

  EXPECT_EQ(GenRefDatForWizard(kReferencePath), STATUS_WRITE_FAILED);
  EXPECT_EQ(panel.Read("run/ref.dat"), "kept");
  EXPECT_EQ(fs::status(path).permissions(), before);
  EXPECT_EQ(panel.dir().List("run"), std::vector<std::string>{"ref.dat"});
  fs::permissions(path, fs::perms::owner_all);
}

// The temporary file of a run that ended without removing it is removed by
// the next run on the same reference file; the file of a run that is still
// writing is kept, as is every file under another name or a read-only one.
TEST_F(FileSystemEdges, LeftoversOfEndedRunsAreRemoved) {
  PanelFixture panel;
  WritePanel(panel, StandardPanelFiles());
  const std::string reference = panel.Path("run/ref.dat");
  // A run still writing: its file is open and held.
  TemporaryFile live;
  ASSERT_EQ(live.Create(reference.c_str()), STATUS_OK);
  const std::string liveName = fs::path(live.path()).filename().string();
  struct Row {
    const char* name;
    const char* file;
    bool readOnly;
    bool removed;
  };
  const Row rows[] = {
      {"the file of an ended run", "ref.dat.0123456789ab.tmp", false, true},
      {"another ended run's file", "ref.dat.fedcba987654.tmp", false, true},
      {"a read-only file under such a name", "ref.dat.aaaaaaaaaaaa.tmp", true, false},
      {"letters that are no hex digits", "ref.dat.0123456789xy.tmp", false, false},
      {"eleven digits", "ref.dat.0123456789a.tmp", false, false},
      {"NAME.tmp of older versions", "ref.dat.tmp", false, false},
      {"another reference file's", "other.dat.0123456789ab.tmp", false, false},
  };
  for (const Row& row : rows) {
    panel.Write(std::string("run/") + row.file, "left");
    if (row.readOnly)
      fs::permissions(panel.Path(std::string("run/") + row.file), fs::perms::owner_read);
  }

  EXPECT_EQ(GenRefDatForWizard(kReferencePath), STATUS_OK);
  EXPECT_EQ(panel.Read("run/ref.dat"), kReferenceFile);
  for (const Row& row : rows)
    EXPECT_EQ(panel.dir().Exists(std::string("run/") + row.file), !row.removed) << row.name;
  EXPECT_TRUE(panel.dir().Exists("run/" + liveName)) << "the live run's file";
  EXPECT_EQ(WriteText(live.descriptor(), "still writing"), 13);
  EXPECT_TRUE(live.Discard());
  fs::permissions(panel.Path("run/ref.dat.aaaaaaaaaaaa.tmp"), fs::perms::owner_all);
}

}  // namespace
}  // namespace torvix::testing
