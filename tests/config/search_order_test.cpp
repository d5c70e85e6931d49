#include "config/search_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"
#include "text/memory.h"

namespace torvix {
namespace {

using testing::AllocationFailureDriver;
using testing::LibraryTest;
using testing::PanelFixture;

TEST(SearchPath, FormsParentDirectoryPaths) {
  char path[kSearchPathCapacity];
  EXPECT_STREQ(SearchPath(0, "dh.ini", path), "..\\user\\dh.ini");
  EXPECT_STREQ(SearchPath(1, "dh.ini", path), "..\\oem\\dh.ini");
  EXPECT_STREQ(SearchPath(2, "dh.ini", path), "..\\add_on\\dh.ini");
  EXPECT_STREQ(SearchPath(3, "wizard.ini", path), "..\\veltra\\wizard.ini");
  EXPECT_STREQ(SearchPath(4, "Sub\\Cyc.INI", path), "..\\kov2\\Sub\\Cyc.INI");
}

TEST(SearchPath, PathThatDoesNotFitOrBadPositionIsEmpty) {
  char path[kSearchPathCapacity];
  // "..\veltra\" is 10 characters: 245 more fill the buffer exactly.
  std::string fits(245, 'f');
  EXPECT_EQ(std::string(SearchPath(3, fits.c_str(), path)), "..\\veltra\\" + fits);
  // One more character makes 256, which leaves no room for the terminator; the answer is an empty
  // string, not a cut path that could name a different file.
  EXPECT_STREQ(SearchPath(3, (fits + "x").c_str(), path), "");
  EXPECT_STREQ(SearchPath(5, "dh.ini", path), "");
  EXPECT_STREQ(SearchPath(-1, "dh.ini", path), "");
  EXPECT_STREQ(SearchPath(0, nullptr, path), "");
}

struct RootCase {
  const char* name;  // what the row proves
  std::vector<std::pair<std::string, std::string>> files;
  StatusCode status;
  const char* root;
};

// Prints the row by its name in test failures.
void PrintTo(const RootCase& row, std::ostream* out) { *out << row.name; }

// The first value found ends the search. Otherwise the last readable file sets the status: in
// LaterReadableFileDecides veltra has no section, so the answer is STATUS_NOT_FOUND although user
// has one, while an empty kov2 leaves the STATUS_DESCRIPTION_FAULTY of user standing. With no file
// at all the status is STATUS_OK and the root is empty, so STATUS_OK alone does not prove that a
// root was found.
const RootCase kRootCases[] = {
    {"OnlyOem", {{"oem/dh.ini", "[DHSTART]\nkovhome=D:\\oemdata\n"}}, STATUS_OK, "D:\\oemdata"},
    {"UserWinsOverOem",
     {{"user/dh.ini", "[DHSTART]\nkovhome=U\n"}, {"oem/dh.ini", "[DHSTART]\nkovhome=O\n"}},
     STATUS_OK,
     "U"},
    {"UserWithoutKeyThenKov2",
     {{"user/dh.ini", "[DHSTART]\nother=1\n"}, {"kov2/dh.ini", "[DHSTART]\nkovhome=K\n"}},
     STATUS_OK,
     "K"},
    {"OnlyAddOnWithoutSection", {{"add_on/dh.ini", "[OTHER]\nkovhome=X\n"}}, STATUS_NOT_FOUND, ""},
    {"LaterReadableFileDecides",
     {{"user/dh.ini", "[DHSTART]\nkovhome=\n"}, {"veltra/dh.ini", "; nothing\n"}},
     STATUS_NOT_FOUND,
     ""},
    {"SectionWithoutKey", {{"user/dh.ini", "[DHSTART]\nkovhome\n"}}, STATUS_DESCRIPTION_FAULTY, ""},
    {"EmptyFileCountsAsUnreadable",
     {{"user/dh.ini", "[DHSTART]\n"}, {"kov2/dh.ini", ""}},
     STATUS_DESCRIPTION_FAULTY,
     ""},
    {"KeyCaseBlanksAndQuotes",
     {{"veltra/dh.ini", "[ dhstart ]\r\n  KOVHOME  =  \"C:\\panel data\"  ; root\r\n"}},
     STATUS_OK,
     "C:\\panel data"},
    {"NoDhIniAnywhere", {}, STATUS_OK, ""},
};

class ReadDataRootTable : public LibraryTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(ReadDataRootTable, SearchesTheFiveDirectories) {
  PanelFixture panel;
  for (const auto& file : GetParam().files) panel.Write(file.first, file.second);
  char root[kDataRootCapacity] = "";
  EXPECT_EQ(ReadDataRoot(root), GetParam().status);
  EXPECT_STREQ(root, GetParam().root);
}

// The row name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Layouts, ReadDataRootTable, ::testing::ValuesIn(kRootCases),
                         [](const auto& row) { return std::string(row.param.name); });

class ReadDataRootTest : public LibraryTest {};

TEST_F(ReadDataRootTest, LongValueIsCutTo259Characters) {
  PanelFixture panel;
  panel.Write("oem/dh.ini", "[DHSTART]\nkovhome=" + std::string(300, 'r') + "\n");
  char root[kDataRootCapacity] = "";
  EXPECT_EQ(ReadDataRoot(root), STATUS_OK);
  EXPECT_EQ(std::string(root), std::string(259, 'r'));
}

TEST_F(ReadDataRootTest, IsReadAgainOnEveryCall) {
  PanelFixture panel;
  panel.Write("oem/dh.ini", "[DHSTART]\nkovhome=first\n");
  char root[kDataRootCapacity] = "";
  ASSERT_EQ(ReadDataRoot(root), STATUS_OK);
  EXPECT_STREQ(root, "first");
  // The user directory comes before oem, so this value shows only if the second call searches the
  // files again.
  panel.Write("user/dh.ini", "[DHSTART]\nkovhome=second\n");
  root[0] = '\0';
  ASSERT_EQ(ReadDataRoot(root), STATUS_OK);
  EXPECT_STREQ(root, "second");
}

// Between exported calls the data root is kept while the dh.ini files it
// came from stand unchanged.  Each row: the files before, read by one call
// (and by a second, which takes the kept answer), then a change, then the
// root that the next call must find.  The files of "before" are made old
// (written an hour ago) unless the row says otherwise, so that the kept
// answer is really taken when nothing changed.
using FileTime = std::filesystem::file_time_type;

// A file time of whole seconds (the resolution every build can set).
FileTime WholeSeconds(FileTime time) {
  return std::chrono::time_point_cast<std::chrono::seconds>(time);
}

void SetTime(const PanelFixture& panel, const std::string& relative, FileTime time) {
  std::filesystem::last_write_time(panel.Path(relative), WholeSeconds(time));
}

struct ChangeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> before;
  bool fresh;  // the files of before are given a time of just now
  std::function<void(PanelFixture&)> change;
  const char* rootBefore;
  const char* rootAfter;
};

void PrintTo(const ChangeCase& row, std::ostream* out) { *out << row.name; }

const FileTime kHourAgo = FileTime::clock::now() - std::chrono::hours(1);

const ChangeCase kChangeCases[] = {
    {"ContentOfAnotherLength",
     {{"user/dh.ini", "[DHSTART]\nkovhome=first\n"}},
     false,
     [](PanelFixture& panel) { panel.Write("user/dh.ini", "[DHSTART]\nkovhome=second\n"); },
     "first",
     "second"},
    {"SameLengthWrittenWithAnotherOldTime",
     {{"user/dh.ini", "[DHSTART]\nkovhome=first\n"}},
     false,
     [](PanelFixture& panel) {
       panel.Write("user/dh.ini", "[DHSTART]\nkovhome=other\n");
       SetTime(panel, "user/dh.ini", kHourAgo - std::chrono::hours(1));
     },
     "first",
     "other"},
    // A file written just now may be written again within the same time
    // stamp: the answer from it is not kept.  (Its time is set to the next
    // whole second, which every build can set, and set again after the
    // second write.)
    {"SameLengthAndTimeAsAWriteJustNow",
     {{"user/dh.ini", "[DHSTART]\nkovhome=first\n"}},
     true,
     [](PanelFixture& panel) {
       FileTime written = std::filesystem::last_write_time(panel.Path("user/dh.ini"));
       panel.Write("user/dh.ini", "[DHSTART]\nkovhome=other\n");
       SetTime(panel, "user/dh.ini", written);
     },
     "first",
     "other"},
    {"FileAppearsInAnEarlierFolder",
     {{"oem/dh.ini", "[DHSTART]\nkovhome=O\n"}},
     false,
     [](PanelFixture& panel) { panel.Write("user/dh.ini", "[DHSTART]\nkovhome=U\n"); },
     "O",
     "U"},
    {"FileRemoved",
     {{"user/dh.ini", "[DHSTART]\nkovhome=U\n"}},
     false,
     [](PanelFixture& panel) { panel.dir().Remove("user/dh.ini"); },
     "U",
     ""},
    {"NoFileThenOne",
     {},
     false,
     [](PanelFixture& panel) { panel.Write("kov2/dh.ini", "[DHSTART]\nkovhome=K\n"); },
     "",
     "K"},
};

class DataRootBetweenCalls : public LibraryTest, public ::testing::WithParamInterface<ChangeCase> {
 protected:
  // The data root as one exported call finds it.
  static std::string RootOfACall() {
    DataRootScope call;
    char root[kDataRootCapacity] = "";
    EXPECT_EQ(ReadDataRoot(root), STATUS_OK);
    return root;
  }
};

TEST_P(DataRootBetweenCalls, AChangeIsSeenByTheNextCall) {
  PanelFixture panel;
  const ChangeCase& row = GetParam();
  for (const auto& file : row.before) {
    panel.Write(file.first, file.second);
    SetTime(panel, file.first,
            row.fresh ? FileTime::clock::now() + std::chrono::seconds(1) : kHourAgo);
  }
  EXPECT_EQ(RootOfACall(), row.rootBefore);
  EXPECT_EQ(RootOfACall(), row.rootBefore);
  row.change(panel);
  EXPECT_EQ(RootOfACall(), row.rootAfter);
}

INSTANTIATE_TEST_SUITE_P(Changes, DataRootBetweenCalls, ::testing::ValuesIn(kChangeCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The second call of unchanged, old files takes the kept answer: it stamps
// the one dh.ini and opens nothing.
TEST_F(ReadDataRootTest, UnchangedFilesAreNotReadAgain) {
  PanelFixture panel;
  panel.Write("user/dh.ini", "[DHSTART]\nkovhome=U\n");
  SetTime(panel, "user/dh.ini", kHourAgo);
  char root[kDataRootCapacity] = "";
  {
    DataRootScope call;
    ASSERT_EQ(ReadDataRoot(root), STATUS_OK);
  }
  platform::CallCounts before = platform::Counts();
  root[0] = '\0';
  {
    DataRootScope call;
    ASSERT_EQ(ReadDataRoot(root), STATUS_OK);
  }
  platform::CallCounts after = platform::Counts();
  EXPECT_STREQ(root, "U");
  EXPECT_EQ(after.opens - before.opens, 0);
  EXPECT_EQ(after.stamps - before.stamps, 1);
}

TEST_F(ReadDataRootTest, NoMemoryEndsTheSearch) {
  PanelFixture panel;
  panel.Write("user/dh.ini", "[DHSTART]\nkovhome=U\n");
  panel.Write("oem/dh.ini", "[DHSTART]\nkovhome=O\n");
  long baseline = AllocationFailureSeam::LiveBlocks();
  // Requests: three work buffers, then the user file text and the reader's
  // four buffers.  A user dh.ini that cannot be read for lack of memory must
  // not let the oem value stand in for it.
  for (AllocationFailureDriver failing; failing.Next();) {
    const long k = failing.k();
    char root[kDataRootCapacity] = "";
    StatusCode status = STATUS_OK;
    failing.Run([&] { status = ReadDataRoot(root); });
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline) << "k=" << k;
    if (status == STATUS_OK) {
      // Failing any of the requests 1 to 8 (3 + 1 + 4) ends the call, so k = 9 is the first run
      // without a failure. A change in the number of allocations must be matched here.
      EXPECT_EQ(k, 9);
      EXPECT_STREQ(root, "U");
      break;
    }
    EXPECT_EQ(status, STATUS_NO_MEMORY) << "k=" << k;
    EXPECT_STREQ(root, "") << "k=" << k;
    // Bounds the loop in case the call never succeeds.
    ASSERT_LT(k, 20);
  }
}

}  // namespace
}  // namespace torvix
