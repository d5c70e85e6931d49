// The platform layer's own cost: its open, existence test and replace
// against the C runtime's plain calls for the same work, timed side by side
// in one process, and the platform calls that each kind of exported call
// makes on a synthetic panel (a count, the same on both builds).  It links
// the library code itself (torvix_core), on Linux and for the DLL under
// wine.
//
// Usage: torvix_platform_bench [--rounds=N] [--sample-time=SECONDS]
// Each pair is sampled in alternating order round after round; a line
// gives the median times and the median of the rounds' ratios.
#ifndef _WIN32
#include <unistd.h>
#else
#include <io.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panel_generator.h"
#include "platform/platform.h"
#include "text/file_io.h"
#include "text/memory.h"
#include "torvix.h"

namespace fs = std::filesystem;

namespace {

// Returns the mean time in microseconds of run repeated for seconds (at
// least once).
double Sample(const std::function<bool()>& run, double seconds, bool* ok) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  long runs = 0;
  double elapsed = 0;
  do {
    if (!run()) *ok = false;
    ++runs;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return elapsed * 1e6 / static_cast<double>(runs);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The C runtime's plain reading of a whole file.
bool CrtRead(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fseek(file, 0, SEEK_END);
  long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::vector<char> text(static_cast<size_t>(length) + 10);
  size_t got = std::fread(text.data(), 1, static_cast<size_t>(length), file);
  std::fclose(file);
  return got == static_cast<size_t>(length);
}

// The C runtime's plain existence test: an open for reading.
bool CrtExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// The C runtime's plain replace: a new file beside the old one, written,
// on the disk, renamed over it (on Windows the old one removed first,
// since its rename does not replace).
bool CrtReplace(const std::string& path, const std::string& text) {
  std::string temporary = path + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  whole = std::fflush(file) == 0 && whole;
#ifdef _WIN32
  whole = _commit(_fileno(file)) == 0 && whole;
#else
  whole = fsync(fileno(file)) == 0 && whole;
#endif
  whole = std::fclose(file) == 0 && whole;
#ifdef _WIN32
  std::remove(path.c_str());
#endif
  return whole && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The layer's replace, as the generation writes its file.
bool LayerReplace(const std::string& path, const std::string& text) {
  torvix::TemporaryFile file;
  if (file.Create(path.c_str()) != STATUS_OK) return false;
  if (torvix::WriteText(file.descriptor(), text.c_str()) < 0) return false;
  return file.Commit(path.c_str()) == STATUS_OK;
}

bool LayerRead(const std::string& path) {
  StatusCode status = STATUS_OK;
  char* text = torvix::ReadWholeFile(&status, path.c_str());
  bool read = text != nullptr;
  torvix::FreeBuffer(&text);
  return read;
}

// The counts as a line of numbers.
std::string Difference(const torvix::platform::CallCounts& a,
                       const torvix::platform::CallCounts& b) {
  char line[256];
  std::snprintf(line, sizeof line, "%6ld %7ld %5ld %6ld %7ld %6ld %7ld %8ld %7ld %8ld %6ld",
                b.opens - a.opens, b.lengths - a.lengths, b.reads - a.reads, b.writes - a.writes,
                b.flushes - a.flushes, b.closes - a.closes, b.adoptions - a.adoptions,
                b.replaces - a.replaces, b.removals - a.removals, b.listings - a.listings,
                b.stamps - a.stamps);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  double sampleSeconds = 0.03;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else if (std::strncmp(argv[i], "--sample-time=", 14) == 0) {
      sampleSeconds = std::atof(argv[i] + 14);
    } else {
      std::fprintf(stderr, "usage: torvix_platform_bench [--rounds=N] [--sample-time=SECONDS]\n");
      return 2;
    }
  }

  // The n100 panel of the suite: its mask file for the reads, a missing
  // file below the data root for the failed test, a scratch file for the
  // replaces.
  torvix::bench::PanelShape shape;
  shape.cycles = 100;
  std::string root = (fs::temp_directory_path() / "torvix-bench-platform").string();
  torvix::bench::GeneratedPanel panel = torvix::bench::GeneratePanel(root, shape);
  torvix::bench::SetUpLongAgo(panel);
  const std::string present = panel.lastMaskFile;
  const std::string missing = (fs::path(root) / "data/clip.clp/ums_err.com").string();
  const std::string target = (fs::path(root) / "replaced.dat").string();
  const std::string bytes(64 * 1024, 'x');

  struct Pair {
    const char* name;
    std::function<bool()> layer, crt;
  };
  const Pair pairs[] = {
      {"read whole file (11 KB)", [&] { return LayerRead(present); },
       [&] { return CrtRead(present); }},
      {"exists: present file", [&] { return torvix::FileExists(present.c_str()) >= 0; },
       [&] { return CrtExists(present); }},
      {"exists: missing file", [&] { return torvix::FileExists(missing.c_str()) == -1; },
       [&] { return !CrtExists(missing); }},
      {"replace (64 KB, on disk)", [&] { return LayerReplace(target, bytes); },
       [&] { return CrtReplace(target, bytes); }},
  };
  std::printf("%-28s %12s %12s %9s\n", "platform layer vs C runtime", "layer_us", "crt_us",
              "layer/crt");
  for (const Pair& pair : pairs) {
    bool ok = true;
    Sample(pair.layer, 0, &ok);
    Sample(pair.crt, 0, &ok);
    std::vector<double> layer, crt, ratios;
    for (int round = 0; round < rounds; ++round) {
      double first = Sample(round % 2 == 0 ? pair.layer : pair.crt, sampleSeconds, &ok);
      double second = Sample(round % 2 == 0 ? pair.crt : pair.layer, sampleSeconds, &ok);
      layer.push_back(round % 2 == 0 ? first : second);
      crt.push_back(round % 2 == 0 ? second : first);
      ratios.push_back(layer.back() / crt.back());
    }
    if (!ok) {
      std::printf("%-28s failed\n", pair.name);
      continue;
    }
    std::printf("%-28s %12.1f %12.1f %9.2f\n", pair.name, Median(layer), Median(crt),
                Median(ratios));
  }

  // The platform calls of each kind of exported call on the panel.
  fs::current_path(panel.runDir);
  std::string line = "N10 " + panel.lastCycle + "(1,2)";
  std::vector<TorvixWideChar> wide(line.begin(), line.end());
  wide.push_back(0);
  std::string reference = (fs::path(root) / "reference.dat").string();
  auto convert = [&](const char* refFile) {
    char* result = nullptr;
    int32_t entry = 0, count = 0;
    StatusCode status = SetCycleForWizard(refFile, line.c_str(), &result, &entry, &count);
    MemCycleForWizardFree(&result);
    return status;
  };
  GenRefDatForWizard(reference.c_str());
  convert(nullptr);
  struct Call {
    const char* name;
    std::function<StatusCode()> run;
  };
  const Call calls[] = {
      {"cold (VbCycleForWizard)",
       [&] {
         TorvixBstr result = nullptr;
         int32_t entry = 0, count = 0;
         StatusCode status = VbCycleForWizard(wide.data(), &result, &entry, &count);
         torvix::platform::FreeWideString(result);
         return status;
       }},
      {"warm (SetCycleForWizard)", [&] { return convert(nullptr); }},
      {"reference (SetCycleForWizard)", [&] { return convert(reference.c_str()); }},
      {"generation (GenRefDatForWizard)", [&] { return GenRefDatForWizard(reference.c_str()); }},
  };
  std::printf(
      "\nplatform calls per call (n100 panel, last cycle):\n%-32s %s\n", "call",
      " opens lengths reads writes flushes closes adopted replaced removed listings stamps");
  for (const Call& call : calls) {
    if (call.name[0] == 'w') convert(nullptr);  // the tables built
    torvix::platform::CallCounts before = torvix::platform::Counts();
    StatusCode status = call.run();
    torvix::platform::CallCounts after = torvix::platform::Counts();
    std::printf("%-32s %s%s\n", call.name, Difference(before, after).c_str(),
                status == TORVIX_STATUS_OK ? "" : "  (failed)");
  }
  return 0;
}
