// Shared pieces of the fuzz targets: splitting one fuzzer input into
// several texts, a temporary panel folder, and the checks that every
// target applies to what the library hands back.  Fuzzing runs in the
// Linux build only.
#ifndef TORVIX_FUZZ_FUZZ_SUPPORT_H
#define TORVIX_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/status_codes.h"

namespace torvix::fuzz {

// Separates the texts inside one fuzzer input.  The seed corpora and the
// dictionary use the same bytes.
constexpr char kSeparator[] = "\n@@@@\n";

// Splits the input at each separator into exactly `parts` texts; texts
// missing at the end are empty, and everything after the last expected
// separator belongs to the last text.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts);

// A zero-terminated copy of text followed by ten zero bytes, as the
// library's whole-file reader hands out file texts.
std::vector<char> HeldText(const std::string& text);

// Stops the run with a message when a check fails, so that libFuzzer keeps
// the input as a crash.
void Require(bool condition, const char* what);

// A panel folder below the system's temporary folder with the five
// configuration folders, "run" (the working directory while the fuzzer
// runs, so that ..\user\... reaches the panel) and "data" (data root of the
// fixture panels).  Removed when the process ends.
class PanelFolder {
 public:
  PanelFolder();
  ~PanelFolder();
  PanelFolder(const PanelFolder&) = delete;
  PanelFolder& operator=(const PanelFolder&) = delete;

  // Writes content to a path relative to the folder ("/" separates),
  // creating the folders on the way.
  void Write(const std::string& relative, const std::string& content) const;
  void Remove(const std::string& relative) const;
  // Returns the content of a file relative to the folder ("" when there
  // is none).
  std::string Read(const std::string& relative) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The panel folder of the targets that convert through the exports, made
// at the first call
// (the working directory is then its run folder) and removed when the
// fuzzer ends normally (max_total_time).
PanelFolder& SharedPanel();

// The fixed panel that the line-driven targets convert against: wizard.ini,
// a description file with two cycles, dh.ini naming ..\data, the mask file
// and a reference file ..\run\ref.dat as the generation writes it.
void WriteFixturePanel(const PanelFolder& panel);
// Creates (on) or removes (off) the trace file of the fixture panels.
void SetTraceFile(const PanelFolder& panel, bool on);

// Splits a whole-panel input into its six parts and writes the first five
// into the panel: user/wizard.ini, user/cycles.ini, user/dh.ini, the mask
// file (below the data root ..\data and below ..\dh) and run/ref_in.dat.
// Returns the parts; the sixth is the line to convert.
std::vector<std::string> WritePanelInput(const PanelFolder& panel, const uint8_t* data,
                                         size_t size);

// True for the statuses that the two converting exports may return.
bool IsConversionStatus(StatusCode status);
// True for the statuses that GenRefDatForWizard may return.
bool IsGenerationStatus(StatusCode status);

// Checks an 8-bit conversion result: on failure no text is handed out; on
// success a block of at most 2047 bytes whose lines all end in "\n" and
// whose line count matches them.  Releases the text.
void CheckConversion(StatusCode status, char** result, int32_t lineCount);

// Checks that every library allocation has been given back once the
// tables are released (CleanupAllDllMemory is called here).
void CheckNoLibraryBlocksLeft(long before);

}  // namespace torvix::fuzz

#endif
