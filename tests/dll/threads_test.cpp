// Every export of the built library (torvix.dll under LoadLibrary,
// libtorvix.so under dlopen) called from eight threads at once, without any
// lock of the caller's: each thread makes the same sequence of calls as a
// serial run made before, with a reference file of its own, and every
// status, block, iEntry and lineCount must be the serial run's.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dll/export_calls.h"
#include "torvix.h"

namespace {

using namespace torvix::testing;
using FreeStringFn = void(TORVIX_CALL*)(TorvixBstr);

// The exports of the loaded library, and the release of its wide strings.
struct Exports {
  VbCycleFn vbCycle = nullptr;
  SetCycleFn setCycle = nullptr;
  MemFreeFn memFree = nullptr;
  GenRefFn genRef = nullptr;
  CleanupFn cleanup = nullptr;
  FreeStringFn freeString = nullptr;
};

// What one call answered.
struct Answer {
  int call;  // index in the sequence
  int status;
  std::string block;
  int32_t entry;
  int32_t lines;
  bool operator==(const Answer& other) const {
    return call == other.call && status == other.status && block == other.block &&
           entry == other.entry && lines == other.lines;
  }
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  return out << "call " << answer.call << ": status " << answer.status << ", iEntry "
             << answer.entry << ", lineCount " << answer.lines << ", block \"" << answer.block
             << "\"";
}

// The lines of the sequence: every cycle of the example panel (one of them
// faulty), a cycle it does not have, and lines without a cycle.
const char* const kLines[] = {
    "N10 DRL21(10,0,2,-5,0.5)", "N20 DRL22(10,0,2,-15)", "N30 DRL23(1,2,3)", "N40 TAP24(5)",
    "N50 MIL31(1,2)",           "N60 PKT32(1,2,3)",      "N70 PKT33(1)",     "N80 GRV34()",
    "N90 NOSUCH99(1)",          "",                      "; DRL21(1)",       "N100 DRL21",
};

// Returns the wide form of an ASCII line.
std::vector<TorvixWideChar> Wide(const char* line) {
  std::vector<TorvixWideChar> wide;
  for (const char* p = line; *p != '\0'; ++p) wide.push_back(static_cast<TorvixWideChar>(*p));
  wide.push_back(0);
  return wide;
}

// Returns the text of a wide string of the library (ASCII blocks).
std::string Narrow(TorvixBstr text) {
  std::string narrow;
  for (TorvixBstr p = text; p != nullptr && *p != 0; ++p) narrow.push_back(static_cast<char>(*p));
  return narrow;
}

// Runs the sequence once: for every line and round, the 8-bit conversion
// without and with refFile, the wide one, and now and then the reference
// file's generation and the release of the tables.
std::vector<Answer> RunSequence(const Exports& library, const std::string& refFile, int rounds) {
  std::vector<Answer> answers;
  int call = 0;
  auto record = [&](int status, std::string block, int32_t entry, int32_t lines) {
    answers.push_back(Answer{call++, status, std::move(block), entry, lines});
  };
  record(library.genRef(refFile.c_str()), "", 0, 0);
  for (int round = 0; round < rounds; ++round) {
    for (const char* line : kLines) {
      for (const char* ref : {static_cast<const char*>(nullptr), refFile.c_str()}) {
        char* block = nullptr;
        int32_t entry = -1;
        int32_t lines = 0;
        int status = library.setCycle(ref, line, &block, &entry, &lines);
        record(status, block != nullptr ? block : "(null)", entry, lines);
        record(library.memFree(&block), block == nullptr ? "" : "(kept)", 0, 0);
      }
      TorvixBstr wide = nullptr;
      int32_t entry = -1;
      int32_t lines = 0;
      std::vector<TorvixWideChar> wideLine = Wide(line);
      int status = library.vbCycle(wideLine.data(), &wide, &entry, &lines);
      record(status, wide != nullptr ? Narrow(wide) : "(null)", entry, lines);
      if (wide != nullptr) library.freeString(wide);
    }
    if (round % 3 == 1) record(library.genRef(refFile.c_str()), "", 0, 0);
    if (round % 4 == 2) record(library.cleanup(), "", 0, 0);
  }
  return answers;
}

// Returns the path of a new file name in the system's temporary folder.
std::string TemporaryPath(const std::string& name) {
#ifdef _WIN32
  char folder[MAX_PATH + 1] = {};
  ::GetTempPathA(sizeof folder, folder);
  return std::string(folder) + name + std::to_string(::GetCurrentProcessId());
#else
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/" + name +
         std::to_string(::getpid());
#endif
}

class ThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    module_ = ::LoadLibraryA(TORVIX_LIBRARY_PATH);
    ASSERT_NE(module_, nullptr) << "LoadLibrary " << TORVIX_LIBRARY_PATH;
    HMODULE oleaut = ::LoadLibraryA("oleaut32.dll");
    ASSERT_NE(oleaut, nullptr);
    library_.freeString = reinterpret_cast<FreeStringFn>(
        reinterpret_cast<void*>(::GetProcAddress(oleaut, "SysFreeString")));
    ASSERT_TRUE(::SetCurrentDirectoryA(TORVIX_EXAMPLE_RUN_FOLDER));
#else
    module_ = ::dlopen(TORVIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << ::dlerror();
    library_.freeString = Symbol<FreeStringFn>("SysFreeString");
    ASSERT_EQ(::chdir(TORVIX_EXAMPLE_RUN_FOLDER), 0);
#endif
    library_.vbCycle = Symbol<VbCycleFn>("VbCycleForWizard");
    library_.setCycle = Symbol<SetCycleFn>("SetCycleForWizard");
    library_.memFree = Symbol<MemFreeFn>("MemCycleForWizardFree");
    library_.genRef = Symbol<GenRefFn>("GenRefDatForWizard");
    library_.cleanup = Symbol<CleanupFn>("CleanupAllDllMemory");
    for (void* function :
         {reinterpret_cast<void*>(library_.vbCycle), reinterpret_cast<void*>(library_.setCycle),
          reinterpret_cast<void*>(library_.memFree), reinterpret_cast<void*>(library_.genRef),
          reinterpret_cast<void*>(library_.cleanup), reinterpret_cast<void*>(library_.freeString)})
      ASSERT_NE(function, nullptr);
  }
  void TearDown() override {
    for (const std::string& path : written_) std::remove(path.c_str());
#ifdef _WIN32
    if (module_ != nullptr) ::FreeLibrary(module_);
#else
    if (module_ != nullptr) ::dlclose(module_);
#endif
  }

  template <typename F>
  F Symbol(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
#else
    return reinterpret_cast<F>(::dlsym(module_, name));
#endif
  }

  std::string ReferenceFile(const std::string& name) {
    written_.push_back(TemporaryPath(name));
    return written_.back();
  }

#ifdef _WIN32
  HMODULE module_ = nullptr;
#else
  void* module_ = nullptr;
#endif
  Exports library_;
  std::vector<std::string> written_;
};

TEST_F(ThreadsTest, EightThreadsWithoutACallerLockGetTheSerialAnswers) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 12;
  const std::vector<Answer> serial = RunSequence(library_, ReferenceFile("torvix-serial-"), kRounds);
  // The sequence reaches the statuses that matter: blocks, a faulty cycle,
  // an unknown one and lines without a cycle.
  int converted = 0;
  for (const Answer& answer : serial) converted += answer.status == 0 && !answer.block.empty();
  ASSERT_GT(converted, 0);

  std::vector<std::vector<Answer>> parallel(kThreads);
  std::vector<std::string> refFiles;
  for (int t = 0; t < kThreads; ++t)
    refFiles.push_back(ReferenceFile("torvix-thread" + std::to_string(t) + "-"));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { parallel[t] = RunSequence(library_, refFiles[t], kRounds); });
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(parallel[t].size(), serial.size()) << "thread " << t;
    for (size_t i = 0; i < serial.size(); ++i)
      ASSERT_EQ(parallel[t][i], serial[i]) << "thread " << t;
  }
  EXPECT_EQ(library_.cleanup(), TORVIX_STATUS_OK);
}

}  // namespace
