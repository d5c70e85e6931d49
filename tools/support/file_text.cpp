// Whole-file reading and writing with a reason for every failure.
#include "support/file_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "support/tool_platform.h"
#include "text/file_io.h"
#include "text/memory.h"

namespace fs = std::filesystem;

namespace torvix::tool {
namespace {

// Why path cannot be opened: the folder and existence tests come first,
// since the system's own error for a folder differs between systems.
std::string OpenFailure(const fs::path& path, int error, bool writing) {
  std::error_code code;
  if (fs::is_directory(path, code)) return "is a folder, not a file";
  if (writing) {
    const fs::path folder = path.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, code)) {
      return "the folder " + AnsiPath(folder) + " does not exist";
    }
  } else if (!fs::exists(path, code)) {
    return "no such file";
  }
  if (error == EACCES || error == EPERM) return "permission denied";
  if (error == 0) return "cannot be opened";
  return std::strerror(error);
}

}  // namespace

std::string PortablePath(const std::string& path) {
  std::string result = path;
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

bool ReadFileText(const std::string& path, std::string* text) {
  std::string reason;
  return ReadFileText(path, text, &reason);
}

bool ReadFileText(const std::string& path, std::string* text, std::string* reason) {
  // Step: the library's own reader, so that the tool reads what the
  // library reads: a regular file only (a FIFO, socket or device, or a
  // link to one, is refused without waiting), up to the library's size.
  StatusCode status = TORVIX_STATUS_OK;
  std::size_t length = 0;
  BufferSlot bytes;
  *bytes.slot() = ReadWholeFileBytes(&status, path.c_str(), &length);
  if (bytes.get() != nullptr && status == TORVIX_STATUS_OK) {
    text->assign(bytes.get(), length);
    return true;
  }
  // Step: why not, in words.  An empty file is an empty text.
  const fs::path file = PathOf(PortablePath(path));
  std::error_code code;
  const fs::file_status kind = fs::status(file, code);
  if (status == TORVIX_STATUS_READ_FAILED && fs::is_regular_file(kind)) {
    const std::uintmax_t size = fs::file_size(file, code);
    if (!code && size == 0) {
      text->clear();
      return true;
    }
    if (!code && size > static_cast<std::uintmax_t>(kMaxFileTextLength)) {
      *reason =
          "is larger than the " + std::to_string(kMaxFileTextLength) + " bytes the library reads";
      return false;
    }
    *reason = "could not be read whole";
    return false;
  }
  if (status == TORVIX_STATUS_FILE_BUFFER_FAILED) {
    *reason = "not enough memory for its text";
    return false;
  }
  if (fs::exists(kind) && !fs::is_directory(kind) && !fs::is_regular_file(kind)) {
    *reason = "is not a regular file (a FIFO, socket or device)";
    return false;
  }
  *reason = OpenFailure(file, fs::exists(kind) ? EACCES : 0, false);
  return false;
}

bool WriteFileText(const std::string& path, const std::string& text, std::string* reason) {
  const fs::path file = PathOf(PortablePath(path));
  std::error_code code;
  if (fs::is_directory(file, code)) {
    *reason = OpenFailure(file, 0, true);
    return false;
  }
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    *reason = OpenFailure(file, errno, true);
    return false;
  }
  out << text;
  out.close();
  if (!out) {
    *reason = "writing failed (is the disk full?)";
    return false;
  }
  return true;
}

std::string WriteFailure(const std::string& path) {
  const std::string reason = OpenFailure(PathOf(PortablePath(path)), 0, true);
  return reason == "cannot be opened" ? "permission denied, or the disk is full" : reason;
}

std::string ReadStandardInput() {
  UseBinaryInput(stdin);
  std::ostringstream content;
  content << std::cin.rdbuf();
  return content.str();
}

std::string CannotRead(const std::string& path, const std::string& reason) {
  return "cannot read " + path + ": " + reason;
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return "cannot write " + path + ": " + reason;
}

std::string FilePosition(const std::string& file, int line) {
  return line == 0 ? file : file + ":" + std::to_string(line);
}

}  // namespace torvix::tool
