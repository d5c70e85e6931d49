// The Linux side of the tool: the OLE Automation string functions that
// libtorvix.so exports, and the loaded library's file.
#include <dlfcn.h>
#include <unistd.h>

#include "tool_platform.h"

namespace torvix::tool {

unsigned WideStringLength(TorvixBstr text) { return SysStringLen(text); }

void FreeWideString(TorvixBstr text) { SysFreeString(text); }

std::filesystem::path PathOf(const std::string& ansi) { return ansi; }

std::string AnsiPath(const std::filesystem::path& path) { return path.string(); }

void UseBinaryOutput(std::FILE* stream) { (void)stream; }

void UseBinaryInput(std::FILE* stream) { (void)stream; }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::string LibraryLocation() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SetCycleForWizard), &info) == 0 ||
      info.dli_fname == nullptr) {
    return "";
  }
  return info.dli_fname;
}

}  // namespace torvix::tool
