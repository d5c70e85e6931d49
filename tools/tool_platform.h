// What differs between the Windows and the Linux build of the command-line
// tool: the code page of 8-bit text, the release of OLE Automation strings,
// binary standard streams and where the library was loaded from.  CMake compiles
// tool_platform_win32.cpp or tool_platform_posix.cpp.
#ifndef TORVIX_TOOLS_TOOL_PLATFORM_H
#define TORVIX_TOOLS_TOOL_PLATFORM_H

#include <cstdio>
#include <string>

#include "torvix.h"

namespace torvix::tool {

using WideText = std::basic_string<TorvixWideChar>;

// 8-bit text in the library's code page (the system ANSI code page on
// Windows, Windows-1252 on Linux) as UTF-16.
WideText AnsiToWide(const std::string& text);

// An OLE Automation string as 8-bit text in the same code page (characters
// the code page lacks become "?").
std::string WideToAnsi(TorvixBstr text);

// Releases an OLE Automation string that the library handed out.
void FreeWideString(TorvixBstr text);

// Switches stream to binary output, so that line ends are written as given.
void UseBinaryOutput(std::FILE* stream);

// Switches stream to binary input, so that line ends and every byte are
// read as they stand.
void UseBinaryInput(std::FILE* stream);

// The file the library's exports were loaded from ("" when unknown).
std::string LibraryLocation();

}  // namespace torvix::tool

#endif
