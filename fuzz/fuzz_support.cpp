/*
 * Turns fuzzer bytes into the texts and files that the targets feed to the library, and aborts the
 * process when a result breaks a rule. SharedPanel makes one temporary folder and moves the
 * process's working directory into its run folder, so it has to come before relative paths such as
 * ..\run\ref_in.dat are used. WritePanelInput or WriteFixturePanel fills that folder; after a
 * conversion CheckConversion releases the text, and CheckNoLibraryBlocksLeft compares the live
 * block count with one taken beforehand.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "text/memory.h"

namespace fs = std::filesystem;

namespace torvix::fuzz {

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  // sizeof counts the terminating zero too: 7 - 1 gives the 6 bytes to skip.
  const size_t separatorLength = sizeof kSeparator - 1;
  size_t start = 0;
  while (texts.size() + 1 < parts) {
    size_t at = input.find(kSeparator, start);
    if (at == std::string::npos) break;
    texts.push_back(input.substr(start, at - start));
    start = at + separatorLength;
  }
  texts.push_back(input.substr(start));
  // With three parts, "a\n@@@@\nb" has given "a" and "b" by now, and the resize adds one empty
  // text, so callers can index each part without a size check.
  texts.resize(parts);
  return texts;
}

std::vector<char> HeldText(const std::string& text) {
  std::vector<char> held(text.begin(), text.end());
  held.resize(text.size() + 10, '\0');
  return held;
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "torvix fuzz check failed: %s\n", what);
  // abort runs no atexit handlers, so the panel folder stays on disk with the files of the failing
  // input.
  std::abort();
}

namespace {
// Returns a new folder below the system's temporary folder.
std::string MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "torvix-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable, zero-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Require(::mkdtemp(name.data()) != nullptr, "cannot create the panel folder");
  return std::string(name.data());
}
}  // namespace

PanelFolder::PanelFolder() : path_(MakeFolder()) {
  for (const char* folder : {"user", "oem", "add_on", "veltra", "kov2", "run", "data"})
    fs::create_directories(fs::path(path_) / folder);
  fs::current_path(fs::path(path_) / "run");
}

PanelFolder::~PanelFolder() {
  std::error_code error;
  // The process leaves the run folder before the tree is deleted. Both calls report failure
  // through the error code instead of throwing out of the destructor.
  fs::current_path(fs::temp_directory_path(), error);
  fs::remove_all(path_, error);
}

void PanelFolder::Write(const std::string& relative, const std::string& content) const {
  fs::path file = fs::path(path_) / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void PanelFolder::Remove(const std::string& relative) const {
  std::error_code error;
  fs::remove(fs::path(path_) / relative, error);
}

std::string PanelFolder::Read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

PanelFolder& SharedPanel() {
  static PanelFolder* panel = nullptr;
  if (panel == nullptr) {
    panel = new PanelFolder();
    std::atexit([] { delete panel; });
  }
  return *panel;
}

void WriteFixturePanel(const PanelFolder& panel) {
  panel.Write("user/wizard.ini", "[KOV_CycleWizard]\nINI_1=cycles.ini\n");
  panel.Write("user/dh.ini", "[DHSTART]\nkovhome=..\\data\n");
  panel.Write("user/cycles.ini",
              "[CYC12]\nString=G17 G90\nMname=MASK12\nDir=masks\nDname=cyc.com\n"
              "Output=OUT1\nVersion=0\nAnzp=4\nCode_typ=1\n\n"
              "[POCKET3]\nMname=MASKP3\nDir=masks\nDname=cyc.com\nOutput=OUTP\n"
              "Version=2\nAnzp=3\n");
  panel.Write("data/masks/cyc.com",
              "; mask definitions\n"
              "//M(MASK12/Bohren/)\nDEF P1=(1,2), P2\nDEF P3,\n    P4\n//END\n"
              "OUTPUT(OUT1)\n  CYC12(P1,P2,P3,P4)\nEND_OUTPUT\n"
              "//M(MASKP3/Tasche/)\nDEF A(2)=(1), B, C\nDEF D(3)\n//END\n"
              "OUTPUT(OUTP,2)\n  POCKET3(A,\"\"\"B\"\"\",C)\nEND_OUTPUT\n");
  // These blocks must agree with cycles.ini above. CYC12 has a String, so iEntry is 5 lines, and
  // Anzp=4 gives 4 + 1 = 5 "#" marks; POCKET3 has none, so 4 lines, with 3 + 1 = 4 marks. Only its
  // non-zero Version adds "#2" to the header line.
  panel.Write("run/ref.dat",
              "iEntry = 5\n;NCG#MASK12#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n"
              ";#####*NCG;*RO*;*HD*\nG17 G90\nCYC12(,,,)\n;#END#*NCG;*RO*;*HD*\n\n"
              "iEntry = 4\n;NCG#MASKP3#\\masks\\cyc.com#OUTP#2#*NCG;*RO*;*HD*\n"
              ";####*NCG;*RO*;*HD*\nPOCKET3(,\"\",)\n;#END#*NCG;*RO*;*HD*\n\n");
}

void SetTraceFile(const PanelFolder& panel, bool on) {
  // The trace follows the data root: ..\data for the fixture panels, ..\dh
  // when a fuzzed dh.ini names none.
  for (const char* file : {"data/clip.clp/ums_err.com", "dh/clip.clp/ums_err.com"}) {
    if (on)
      panel.Write(file, "");
    else
      panel.Remove(file);
  }
}

bool IsConversionStatus(StatusCode status) {
  switch (status) {
    case STATUS_OK:
    case STATUS_FILE_NOT_FOUND:
    case STATUS_OUTPUT_BLOCK_NOT_FOUND:
    case STATUS_CALL_LINE_NOT_FOUND:
    case STATUS_DEF_COUNT_MISMATCH:
    case STATUS_MASK_NOT_FOUND:
    case STATUS_NO_MEMORY:
    case STATUS_BAD_ARGUMENT:
    case STATUS_NO_CYCLE_IN_INPUT:
    case STATUS_NOT_FOUND:
    case STATUS_DESCRIPTION_FAULTY:
    case STATUS_TEXT_TOO_LONG:
      return true;
    // Statuses marked internal only, such as a failed read, end up here, so one that leaks out of
    // an export stops the run.
    default:
      return false;
  }
}

bool IsGenerationStatus(StatusCode status) {
  switch (status) {
    case STATUS_OK:
    case STATUS_NO_MEMORY:
    case STATUS_NOT_FOUND:
    case STATUS_DESCRIPTION_FAULTY:
    case STATUS_WRITE_FAILED:
      return true;
    default:
      return false;
  }
}

void CheckConversion(StatusCode status, char** result, int32_t lineCount) {
  Require(IsConversionStatus(status), "a conversion returned an unknown status");
  if (status != STATUS_OK) {
    Require(*result == nullptr, "a failed conversion handed out a text");
    return;
  }
  Require(*result != nullptr, "a successful conversion handed out no text");
  size_t length = std::strlen(*result);
  // The length must be known to be above zero before the next check reads the byte at length - 1.
  Require(length > 0 && length <= 2047, "a block is empty or longer than 2047 bytes");
  Require((*result)[length - 1] == '\n', "a block does not end with a line feed");
  long lines = 0;
  for (size_t i = 0; i < length; ++i) lines += (*result)[i] == '\n';
  Require(lines == lineCount, "the line count differs from the lines of the block");
  MemCycleForWizardFree(result);
  Require(*result == nullptr, "MemCycleForWizardFree left the text in place");
}

void CheckNoLibraryBlocksLeft(long before) {
  // The library keeps tables between calls, which would count as live blocks, so they are released
  // before comparing. Conversion results must already have been freed by CheckConversion.
  CleanupAllDllMemory();
  Require(AllocationFailureSeam::LiveBlocks() == before,
          "library memory is still allocated after CleanupAllDllMemory");
}

std::vector<std::string> WritePanelInput(const PanelFolder& panel, const uint8_t* data,
                                         size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 6);
  // Each file is rewritten even when its part is empty, so nothing from the previous input remains
  // in these files.
  panel.Write("user/wizard.ini", parts[0]);
  panel.Write("user/cycles.ini", parts[1]);
  panel.Write("user/dh.ini", parts[2]);
  panel.Write("data/masks/cyc.com", parts[3]);
  panel.Write("dh/masks/cyc.com", parts[3]);
  panel.Write("run/ref_in.dat", parts[4]);
  return parts;
}

}  // namespace torvix::fuzz
