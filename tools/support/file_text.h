// Reading and writing whole files for the command-line tool, with the
// reason of a failure in words a user can act on.
#ifndef TORVIX_TOOLS_FILE_TEXT_H
#define TORVIX_TOOLS_FILE_TEXT_H

#include <cstddef>
#include <string>

namespace torvix::tool {

// The name that stands for standard input (and output) on the command line.
constexpr const char* kStandardStream = "-";

// The UTF-8 byte-order mark that an editor may put in front of a file's
// text, and its length.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkLength = 3;

// The path with every "\" taken as "/" (both systems accept "/").
std::string PortablePath(const std::string& path);

// Reads the whole file into text; false when it cannot be opened.
bool ReadFileText(const std::string& path, std::string* text);

// Like ReadFileText; on failure *reason says why ("no such file", "is a
// folder, not a file", "permission denied", or the system's own words).
bool ReadFileText(const std::string& path, std::string* text, std::string* reason);

// Writes text as the whole file (binary); on failure *reason says why.
bool WriteFileText(const std::string& path, const std::string& text, std::string* reason);

// Why a file at path cannot be written, as far as it can be told without
// writing: a folder in its place, a missing folder, else a lack of rights
// or room.
std::string WriteFailure(const std::string& path);

// Everything on standard input, bytes as they come.
// "FILE:LINE", so that a terminal or an editor can jump there; FILE alone
// without a line (0).
std::string FilePosition(const std::string& file, int line);

std::string ReadStandardInput();

// "cannot read PATH: REASON" (what every such message of the tool says).
std::string CannotRead(const std::string& path, const std::string& reason);
std::string CannotWrite(const std::string& path, const std::string& reason);

}  // namespace torvix::tool

#endif
