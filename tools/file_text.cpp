// Whole-file reading and writing with a reason for every failure.
#include "file_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "tool_platform.h"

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
      return "the folder " + folder.string() + " does not exist";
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
  const fs::path file = PortablePath(path);
  std::error_code code;
  if (fs::is_directory(file, code)) {
    *reason = OpenFailure(file, 0, false);
    return false;
  }
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *reason = OpenFailure(file, errno, false);
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

bool WriteFileText(const std::string& path, const std::string& text, std::string* reason) {
  const fs::path file = PortablePath(path);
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
  const std::string reason = OpenFailure(PortablePath(path), 0, true);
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

}  // namespace torvix::tool
