// What differs between the Windows and the Linux build of the command-line
// tool: the OLE Automation string functions, binary standard streams, where
// the library was loaded from, paths in the ANSI code page, how a page is
// opened in the browser, processes, private folders and interrupts.  (8-bit text and UTF-16 are
// converted by the library's own platform layer.)  CMake compiles tool_platform_win32.cpp or
// tool_platform_posix.cpp.
#ifndef TORVIX_TOOLS_TOOL_PLATFORM_H
#define TORVIX_TOOLS_TOOL_PLATFORM_H

#include <cstdio>
#include <filesystem>
#include <string>

#include "torvix.h"

namespace torvix::tool {

// The length in units of an OLE Automation string that the library handed
// out.
unsigned WideStringLength(TorvixBstr text);

// Releases an OLE Automation string that the library handed out.
void FreeWideString(TorvixBstr text);

// Switches stream to binary output, so that line ends are written as given.
void UseBinaryOutput(std::FILE* stream);

// Switches stream to binary input, so that line ends and every byte are
// read as they stand.
void UseBinaryInput(std::FILE* stream);

// True when stream is a terminal (colour and progress are for people only).
bool IsTerminal(std::FILE* stream);

// The file the library's exports were loaded from ("" when unknown).
std::string LibraryLocation();

// The file-system path of an 8-bit path in the ANSI code page, and the
// 8-bit path of a file-system path.  The tool holds every path as the
// library takes it; std::filesystem's own conversions do not use that code
// page on Windows (its narrow texts are UTF-8 there).
std::filesystem::path PathOf(const std::string& ansi);
std::string AnsiPath(const std::filesystem::path& path);

// The id of the tool's process.
unsigned long CurrentProcessId();

// True while the process with id pid lives (or may live: one the system
// will not tell about counts as living).
bool ProcessLives(unsigned long pid);

// True when path belongs to the user the tool runs as (always on Windows,
// whose temporary folder is the user's own).
bool OwnedByThisUser(const std::filesystem::path& path);

// True when the process may write the file path (read-only files and, on
// Linux, files without write permission for it are not).
bool IsWritableFile(const std::filesystem::path& path);

// Creates folder, new, for the current user only, and from then on
// removes it with the files in it when SIGINT, SIGTERM or SIGHUP (on
// Windows Ctrl-C, Ctrl-Break, a closed console) ends the program, then lets
// the program end as the signal would have; no signal can come between the
// two.  False when the folder cannot be made (something stands under its
// name).  A signal that the program ignores stays ignored; one that a
// command handles itself (serve stops cleanly) keeps its handler, and the
// folder is removed on the ordinary way out.
bool MakeFolderRemovedOnInterrupt(const std::filesystem::path& folder);
// Withdraws that, once the folder is gone.
void ReleaseFolderOnInterrupt();

// The tool's own main, given the arguments as 8-bit text in the system
// ANSI code page (what the library takes).  The program's entry point is
// the platform's (tool_entry_win32.cpp, tool_entry_posix.cpp): on Windows
// it takes the command line as UTF-16 and refuses an argument that the code
// page cannot express.
int ToolMain(int argc, char** argv);

// Whether a listening socket may take its address while connections of an
// earlier one linger (SO_REUSEADDR): on Linux that is all it does; on
// Windows it would let two servers share a port, so it stays off there.
extern const bool kReuseListeningAddress;

// Asks the desktop to open url in the default browser; false when that
// cannot be started.
bool OpenInBrowser(const std::string& url);

}  // namespace torvix::tool

#endif
