// The entry point of torvix.exe: the command line as UTF-16, each argument
// turned into the system's ANSI code page for the library; an argument that
// the code page cannot express is a setup error that names its characters.
// clang-format off
#define WIN32_NO_STATUS
#include <windows.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "support/tool_platform.h"

namespace {

// Returns the argument in the ANSI code page, or "" with *missing naming
// (as "X (U+XXXX)", comma-separated) every character the code page cannot
// express exactly (a look-alike would name another file).
std::string AnsiArgument(const wchar_t* argument, std::string* missing) {
  BOOL lossy = FALSE;
  const int bytes =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, argument, -1, nullptr, 0, nullptr, &lossy);
  if (bytes > 0 && !lossy) {
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, argument, -1, &ansi[0], bytes, nullptr,
                        nullptr);
    ansi.pop_back();  // the terminator
    return ansi;
  }
  // Step: each character on its own (a surrogate pair together).
  for (const wchar_t* p = argument; *p != 0;) {
    const int units = (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
    BOOL unexpressed = FALSE;
    char byte[8];
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, p, units, byte, sizeof byte, nullptr,
                        &unexpressed);
    if (unexpressed) {
      char shown[16] = {};
      WideCharToMultiByte(CP_UTF8, 0, p, units, shown, sizeof shown - 1, nullptr, nullptr);
      const unsigned code = units == 2
                                ? 0x10000u + ((static_cast<unsigned>(p[0]) - 0xD800u) << 10) +
                                      (static_cast<unsigned>(p[1]) - 0xDC00u)
                                : static_cast<unsigned>(p[0]);
      char number[16];
      std::snprintf(number, sizeof number, "U+%04X", code);
      *missing += (missing->empty() ? "" : ", ") + std::string(shown) + " (" + number + ")";
    }
    p += units;
  }
  return "";
}

}  // namespace

// The command line's arguments, each in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    std::string missing;
    arguments.push_back(AnsiArgument(argv[i], &missing));
    if (!missing.empty()) {
      std::fprintf(stderr,
                   "torvix: argument %d holds characters that the system's ANSI code page (%u) "
                   "cannot express: %s; the library takes paths and lines in that code page "
                   "only\n",
                   i, GetACP(), missing.c_str());
      return 2;
    }
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
  return torvix::tool::ToolMain(argc, pointers.data());
}
